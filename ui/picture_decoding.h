#pragma once
// Pictures for the window's larger views, decoded by the engine's loader at about the size
// they are shown: a JPEG much larger than the box is decoded at a reduced scale.

#include <QImage>
#include <QSize>
#include <string>

namespace duovex {

struct DecodedPicture {
  QImage image;     // null when the file cannot be decoded
  QSize full_size;  // the picture's own size; the image may be smaller
};

// Never throws: a file that is gone, damaged or not a picture gives a null image.
DecodedPicture DecodePicture(const std::string& path, QSize box, bool extra_formats);

// The largest rectangle of the picture's shape that fits in `area`, centred, never larger than
// `limit` times the picture's own size.
QRect FittedRect(QSize picture, QRect area, double limit = 1.0);

}  // namespace duovex
