#pragma once
// Decoding for the pair viewer's previews: like LoadImageAsBitmap, but a JPEG much larger
// than the preview box is decoded at a reduced scale, which is several times faster.

#include <string>

#include "core/bitmap.h"

namespace duovex {

// The largest libjpeg reduction (8, 4 or 2; else 1) that still leaves a width x height
// picture at least as large as the box in both directions.
int ChoosePreviewScale(int width, int height, int box_width, int box_height);

struct PictureSize {
  int width = 0;
  int height = 0;
};

// Empties `bitmap` and fills it from the file as LoadImageAsBitmap does, except that JPEG
// files, and the JPEG previews of camera RAW files (whatever the options), are decoded at the
// scale ChoosePreviewScale picks for the box. Returns the picture's
// full size, which the preview geometry must use: the reduced bitmap's size is rounded up by
// the decoder and would shift the fitted rectangle by a pixel.
PictureSize LoadPreviewBitmap(const std::string& path, int box_width, int box_height,
                              Bitmap& bitmap, bool extra_formats = false);

}  // namespace duovex
