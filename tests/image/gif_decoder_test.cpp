/*
 * Encodes small GIF layouts in memory, decodes them with DecodeGif and compares size and pixels
 * with values worked out from the same indexes and colour map. Pattern supplies the indexes,
 * Expected turns them into colours, and one table of cases varies the layout around them. The
 * expected picture is the first frame alone, whatever the screen size, the frame's offset or a
 * later frame says.
 */
#include "image/gif_decoder.h"

#include <gtest/gtest.h>

#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace duovex::test {
namespace {

// The last entry has three different channel values, so swapped channels show. Four entries cover
// the indexes 0 to 3 that Pattern makes.
const std::vector<std::array<std::uint8_t, 3>> kMap = {
    {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0x10, 0x20, 0x30}};

// Index (x + 2y) % 4 at (x, y): every row differs from its neighbours, so a wrong row order
// shows.
std::vector<std::uint8_t> Pattern(int width, int height) {
  std::vector<std::uint8_t> indexes;
  for (int y = 0; y < height; ++y) {
    // Row 0 begins 0, 1, 2, 3 and row 1 begins 2, 3, 0, 1.
    for (int x = 0; x < width; ++x) indexes.push_back(static_cast<std::uint8_t>((x + 2 * y) % 4));
  }
  return indexes;
}

std::vector<std::uint32_t> Expected(const std::vector<std::uint8_t>& indexes,
                                    const std::vector<std::array<std::uint8_t, 3>>& map,
                                    int transparent = -1) {
  std::vector<std::uint32_t> out;
  for (std::uint8_t i : indexes) {
    // Colours are packed as 0xRRGGBB, so index 3 of kMap gives 0x102030. The default of -1 matches
    // no index, as a byte promoted to int is never negative.
    out.push_back(i == transparent ? 0xFFFFFF : map[i][0] << 16 | map[i][1] << 8 | map[i][2]);
  }
  return out;
}

struct GifCase {
  const char* name;
  GifLayout layout;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

TEST(GifDecoderTest, DecodesTheFirstFrameAtItsOwnSize) {
  const auto pattern = Pattern(12, 9);
  // Four equal colours, so a decoder that took the global map would give a flat picture.
  std::vector<std::array<std::uint8_t, 3>> other_map(4, {0x01, 0x02, 0x03});
  // With nine rows, an interlaced GIF stores them in the order 0, 8, 4, 2, 6, 1, 3, 5, 7. Without
  // reordering, row 8, which starts with index 0, would land where row 1, starting with index 2,
  // belongs.
  const std::vector<GifCase> cases = {
      {.name = "global colour map",
       .layout = {.screen_width = 12,
                  .screen_height = 9,
                  .global_map = kMap,
                  .frames = {{.width = 12, .height = 9, .indexes = pattern}}},
       .width = 12,
       .height = 9,
       .pixels = Expected(pattern, kMap)},
      {.name = "interlaced rows come back in picture order",
       .layout = {.screen_width = 12,
                  .screen_height = 9,
                  .global_map = kMap,
                  .frames = {{.width = 12, .height = 9, .interlace = true, .indexes = pattern}}},
       .width = 12,
       .height = 9,
       .pixels = Expected(pattern, kMap)},
      {.name = "frame smaller than the screen, placed off the corner",
       .layout = {.screen_width = 40,
                  .screen_height = 30,
                  .global_map = kMap,
                  .frames = {{.left = 5, .top = 7, .width = 12, .height = 9, .indexes = pattern}}},
       .width = 12,
       .height = 9,
       .pixels = Expected(pattern, kMap)},
      {.name = "local colour map wins over the global one",
       .layout = {.screen_width = 12,
                  .screen_height = 9,
                  .global_map = other_map,
                  .frames = {{.width = 12, .height = 9, .indexes = pattern, .local_map = kMap}}},
       .width = 12,
       .height = 9,
       .pixels = Expected(pattern, kMap)},
      {.name = "transparent index is white",
       .layout = {.screen_width = 12,
                  .screen_height = 9,
                  .global_map = kMap,
                  .frames = {{.width = 12, .height = 9, .indexes = pattern, .transparent = 1}}},
       .width = 12,
       .height = 9,
       .pixels = Expected(pattern, kMap, 1)},
      {.name = "only the first frame of an animation",
       .layout = {.screen_width = 12,
                  .screen_height = 9,
                  .global_map = kMap,
                  .frames = {{.width = 12, .height = 9, .indexes = pattern},
                             {.width = 3,
                              .height = 2,
                              .indexes = std::vector<std::uint8_t>(6, 3),
                              .transparent = 0}}},
       .width = 12,
       .height = 9,
       .pixels = Expected(pattern, kMap)},
  };
  for (const GifCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDecodedPixels(DecodeGif, EncodeGif(c.layout), c.width, c.height, c.pixels);
  }
}

}  // namespace
}  // namespace duovex::test
