#pragma once
// Shared by the decoder fuzzers: smaller size limits than the program's, so that a forged
// header cannot make every run fill hundreds of megabytes, and the rule that only our own
// errors count as a clean refusal.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "core/error.h"
#include "image/image_limits.h"

namespace duovex::fuzz {

inline constexpr ImageLimits kFuzzLimits{.max_side = 4096, .max_pixels = 1'000'000};

template <typename Decoder>
void DecodeOrRefuse(Decoder decode, const std::uint8_t* data, std::size_t size, const char* name) {
  Bitmap bitmap;
  try {
    decode(std::span<const std::uint8_t>(data, size), std::string(name), bitmap, kFuzzLimits);
  } catch (const Error&) {
    // A refused file is a good outcome; crashes, leaks and hangs are what we look for.
  }
}

// The check a file's head gets before the rest is read, given a head shorter than the file
// (the input's first half) as for a large file, and then the whole input as for a small one.
template <typename HeadCheck>
void CheckHead(HeadCheck check, const std::uint8_t* data, std::size_t size, const char* name) {
  for (const std::size_t head : {size / 2, size}) {
    try {
      check(std::span<const std::uint8_t>(data, head), std::uint64_t{size}, std::string(name));
    } catch (const Error&) {
    }
  }
}

// A small picture whose every pixel differs, the start of the extra formats' seeds.
inline Bitmap SeedPattern() {
  Bitmap picture(24, 17);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 15),
                       static_cast<std::uint8_t>((x + y) * 6));
    }
  }
  return picture;
}

inline std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace duovex::fuzz
