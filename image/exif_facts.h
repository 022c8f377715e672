#pragma once
// What a JPEG file's EXIF block says about where the picture came from: its capture time, the
// camera and a GPS position. Read to choose which of two copies to keep, and to tell a RAW's own
// JPEG by its camera and time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace duovex {

struct ExifFacts {
  bool has_capture_date = false;  // a well-formed DateTimeOriginal
  bool has_camera = false;        // Make or Model not empty
  bool has_gps = false;           // a GPS latitude
  // DateTimeOriginal as seconds since 1970, the clock read as if it were UTC; 0 without one.
  std::int64_t capture_time = 0;
  std::string make;  // the Make and Model tags as written ("NIKON CORPORATION", "NIKON D850")
  std::string model;
};

// The facts of bytes from the head of a JPEG file; all false for anything unreadable.
ExifFacts ExifFactsOf(const std::uint8_t* data, std::size_t size);
// The facts of the file at `path`; all false for no JPEG or a file that cannot be read.
ExifFacts ReadExifFacts(const std::string& path);

// "YYYY:MM:DD HH:MM:SS" as seconds since 1970 read as UTC; 0 when it is not that shape.
std::int64_t ExifTimeSeconds(const std::string& text);

}  // namespace duovex
