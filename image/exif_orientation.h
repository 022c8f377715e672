#pragma once
// The EXIF orientation of a JPEG file: how its stored pixels must be flipped or turned to be
// shown upright (1 = as stored, up to 8). Read for tolerant matching only; fingerprints are
// always taken from the pixels as stored.

#include <cstdint>
#include <string>
#include <vector>

#include "core/working_sets.h"

namespace duovex {

// The orientation found in the EXIF block at the head of the file; 1 when the file is no JPEG,
// has no EXIF block or orientation, names a value outside 1..8, or cannot be read.
int ReadExifOrientation(const std::string& path);

// The orientation of bytes already read from the head of a JPEG file.
int ExifOrientationOf(const std::uint8_t* data, std::size_t size);

// One orientation per file of the list, for the compare phase, read on `threads` threads.
std::vector<std::uint8_t> ReadOrientations(const std::vector<WorkingFile>& files, int threads = 1);

}  // namespace duovex
