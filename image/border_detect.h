#pragma once
// Finding a picture's uniform borders on all four sides, each as wide as it is, for tolerant
// matching: a copy in a frame, a letterboxed copy or a copy on a wider canvas keeps the same
// part as the picture itself. Works on the decoded picture at its own size and allows for the
// noise a JPEG leaves in a flat border. The result depends only on the pixels, never on the
// picture's orientation: a mirrored or turned copy keeps the mirrored or turned part.

#include "core/bitmap.h"
#include "core/fingerprint_record.h"
#include "image/field_cutting.h"

namespace duovex {

// How uniform a border must be. A line (row or column) belongs to a border when few of its
// pixels lie far from the border colour; the colour is the median of the outermost line.
struct BorderTolerance {
  // A pixel whose channels all lie within this of the border colour counts as border.
  int pixel_noise = 24;
  // The same for a second look at a side where the first found no border ending in a step.
  int fine_pixel_noise = 12;
  // A line is border while at most this many pixels per thousand count as not border (JPEG
  // blocks at a corner, dust, a signature in a margin).
  int outliers_per_mille = 20;
  // ...and while its mean lies within this of the border colour in every channel: a frame is
  // one colour all through, where a clear sky or a dark corner slowly turns another.
  int mean_drift = 4;
  // After the last such line a JPEG's ringing and a soft edge leave lines that are border
  // only for the most part: up to this many of them (and one per this share of the side)
  // are cut as well while at most half their pixels are off.
  int soft_edge_lines = 3;
  int soft_edge_share_divisor = 64;
  // A border ends in a step: within this many lines after it (a JPEG block: the ringing
  // beside an edge may blur the lines before it), one line has at least this
  // many pixels per thousand off by twice the pixel noise.
  int step_lines = 8;
  int step_per_mille = 100;
  // The kept part spans at least a quarter of each side; otherwise that side pair stays
  // whole, so a flat picture, or a small mark on a plain ground, is not cut to a sliver.
  int least_kept_share_divisor = 4;
  // A side shorter than this is never cut.
  int least_cut_side = 32;
  // The four scans are run again inside the kept part (a frame of two colours, a letterbox
  // inside a frame) at most this many times in all.
  int rounds = 3;
};

// The kept part: its first and last row and column (inclusive). The whole bitmap when nothing
// is found.
BorderScan DetectBorders(const Bitmap& bitmap, const BorderTolerance& tolerance = {});

// The border cut of tolerant matching (a BorderCutter): cuts `bitmap` down to the part
// DetectBorders keeps and writes the crop fractions of that part (first and last kept row
// over the last row, and so for columns) and CropState, as CropUniformBorders does.
void CutDetectedBorders(Bitmap& bitmap, FingerprintRecord& record);

}  // namespace duovex
