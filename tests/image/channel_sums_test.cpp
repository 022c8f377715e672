#include "image/channel_sums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace duovex {

// Found by GoogleTest through the type's namespace.
void PrintTo(const ChannelSums& s, std::ostream* os) {
  *os << "(B " << s.blue << ", G " << s.green << ", R " << s.red << ")";
}

namespace {

TEST(AddPixels, MatchesThePlainLoopForEveryLengthAndAlignment) {
  const std::uint32_t seed = 4041;
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(3 * 600 + 64);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  // The channels must not be mixed up: lengths around the 16-pixel blocks, every start offset
  // within a 16-byte line, and sums added onto what the caller already had.
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t count = 0; count <= 600; count += (count < 70 ? 1 : 37)) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", offset " + std::to_string(offset) +
                   ", count " + std::to_string(count));
      ChannelSums fast{.blue = 1, .green = 2, .red = 3};
      ChannelSums plain = fast;
      AddPixels(bytes.data() + offset, count, fast);
      AddPixelsPlain(bytes.data() + offset, count, plain);
      ASSERT_EQ(fast, plain);
    }
  }
}

TEST(AddPixels, KeepsFullTotalsOfWhiteRuns) {
  const std::size_t count = 100003;
  const std::vector<std::uint8_t> white(3 * count, 255);
  const std::vector<std::uint8_t> blue_only = [count] {
    std::vector<std::uint8_t> v(3 * count, 0);
    for (std::size_t i = 0; i < v.size(); i += 3) v[i] = 255;
    return v;
  }();
  ChannelSums sums;
  AddPixels(white.data(), count, sums);
  EXPECT_EQ(sums, (ChannelSums{.blue = 255 * 100003, .green = 255 * 100003, .red = 255 * 100003}));
  ChannelSums blue;
  AddPixels(blue_only.data(), count, blue);
  EXPECT_EQ(blue, (ChannelSums{.blue = 255 * 100003, .green = 0, .red = 0}));
}

}  // namespace
}  // namespace duovex
