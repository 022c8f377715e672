#pragma once
// A camera saving one shot as a RAW and a JPEG names both files alike, but a person may rename
// or move the JPEG. Such a pair still tells itself by the camera and the capture time both
// files state. Only listed pairs of a RAW and a JPEG that are not already twins by name are
// read, each file once per list, so a scan without RAW files reads nothing more.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/working_sets.h"

namespace duovex {

struct ShotStamp {
  std::string make;
  std::string model;
  std::int64_t capture_time = 0;  // the camera's clock read as UTC; 0: unknown
};

// The camera and capture time the file at `path` states: a RAW's headers or a JPEG's EXIF
// block. Nothing known (an empty model, time 0) for another file or one that cannot be read.
ShotStamp ReadShotStamp(const std::string& path);

// A model name compared letter case and spaces aside, and without a leading first word of the
// maker's name: "NIKON D850" of "NIKON CORPORATION" and "D850" of "Nikon" are both "D850".
std::string NormalModel(std::string_view make, std::string_view model);

// Whether two stamps are surely of one shot: both times known and equal to the second, the
// models known and equal as NormalModel reads them, and the makers' first words equal.
bool SameShotStamp(const ShotStamp& a, const ShotStamp& b);

// Sets PairEntry::camera_shot on the pairs of `sets` that are one shot by their stamps, and
// clears it on the others.
void MarkCameraShots(WorkingSets& sets);

}  // namespace duovex
