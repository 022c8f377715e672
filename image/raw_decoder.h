#pragma once
// Camera RAW files (option RawFormats) through LibRaw; only raw_decoder.cpp sees the library.
//
// The picture taken is the camera's largest embedded preview when it is a JPEG of at least
// kMinRawPreviewSide pixels on its long side: fast, and the same picture the camera's own JPEG
// holds. Otherwise it is LibRaw's half-size development with the camera's white balance, in
// sRGB. The choice depends on the file alone, so one file always gives the same fingerprint.
// Neither is turned by the orientation the file states, as no other format is.

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "image/image_limits.h"
#include "image/jpeg_decoder.h"
#include "image/pixel_row_sink.h"

namespace duovex {

inline constexpr int kMinRawPreviewSide = 1000;

enum class RawSource { kEmbeddedPreview, kHalfSizeDevelopment };

struct RawFacts {
  RawSource source = RawSource::kHalfSizeDevelopment;
  int sensor_width = 0;
  int sensor_height = 0;
  std::string camera;             // make and model as the file names them
  std::string make;               // LibRaw's name of the maker ("Nikon")
  std::string model;              // and of the model, without the maker ("D850")
  std::int64_t capture_time = 0;  // seconds as the file states them; 0: not stated
};

// "embedded preview" or "half-size development".
const char* RawSourceName(RawSource source);

// Reads the RAW's headers only: its sensor size (checked against `limits` without reserving
// anything), camera, capture time and the picture DecodeRaw takes. Throws FormatError naming
// `name` for a file LibRaw cannot open.
RawFacts InspectRaw(std::span<const std::uint8_t> data, const std::string& name,
                    const ImageLimits& limits = {});

// The camera and capture time of the RAW file at `path`, from its headers alone (sizes and
// source are left as they are). Throws IoError or FormatError as DecodeRawFile does.
RawFacts InspectRawFileCamera(const std::string& path);

// Decodes the picture InspectRaw names into `bitmap`. The sensor's size is checked against
// `limits` before anything is unpacked; a preview is decoded by the JPEG decoder (at the scale
// `choose_scale` asks for, if given), a development reserves the memory LibRaw needs for it.
// Throws FormatError naming `name`, std::bad_alloc when LibRaw runs out of memory.
void DecodeRaw(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits = {}, const JpegScaleChooser& choose_scale = {});

// The same for the file at `path`, read as far as the picture needs: the headers and the preview,
// or the sensor data for a development. With `limits.content_digest` every byte is read once
// more for the digest, in small pieces. Throws IoError when the file cannot be opened or read.
void DecodeRawFile(const std::string& path, Bitmap& bitmap, const ImageLimits& limits = {},
                   const JpegScaleChooser& choose_scale = {});

// For a RAW file whose picture is its preview: reads and decodes it as DecodeRawFile would,
// with the same checks and errors, passing the preview's rows to `sink`, and returns true.
// For a file that would be developed it returns false, having decoded nothing.
bool DecodeRawFileRows(const std::string& path, PixelRowSink& sink, const ImageLimits& limits);

}  // namespace duovex
