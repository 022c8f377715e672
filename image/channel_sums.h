#pragma once
// Channel totals over runs of 24-bit pixels: the inner loop of the fingerprint grid, which
// reads every pixel of an image once.

#include <cstddef>
#include <cstdint>

namespace duovex {

struct ChannelSums {
  std::int64_t blue = 0;
  std::int64_t green = 0;
  std::int64_t red = 0;
  bool operator==(const ChannelSums&) const = default;
};

// Adds the blue, green and red bytes of `count` pixels starting at `pixels` to `sums`.
void AddPixels(const std::uint8_t* pixels, std::size_t count, ChannelSums& sums);

// The same, one pixel at a time; the reference that AddPixels is tested against.
void AddPixelsPlain(const std::uint8_t* pixels, std::size_t count, ChannelSums& sums);

}  // namespace duovex
