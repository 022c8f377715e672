/*
 * Builds small BMP files in memory, decodes them and compares the pixels with values worked out by
 * hand. BmpCases pairs each file with the size and pixels it must give, and one loop sends the
 * whole table through ExpectDecodedPixels, so a further variant needs only another entry. A
 * separate test calls the decoder directly for a palette that is shorter than its header says.
 * File bytes hold blue first while expected values are written 0xRRGGBB, so swapped channels show
 * up as a mismatch.
 */
#include "image/bmp_decoder.h"

#include <gtest/gtest.h>

#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace duovex::test {
namespace {

// An index stored in a palette case picks an entry here, and indices 0 to 3 come out as K, R, G
// and B below. In the 4-bit case the top row's bytes 0x12 0x30 hold the nibbles 1, 2, 3, 0: the
// first three give R, G, B and the last lies beyond the width of 3.
const std::vector<std::array<std::uint8_t, 3>> kPalette = {
    {0x00, 0x00, 0x00},  // 0: black
    {0x00, 0x00, 0xFF},  // 1: red (entries are blue, green, red)
    {0x00, 0xFF, 0x00},  // 2: green
    {0xFF, 0x00, 0x00},  // 3: blue
};
// Written as RgbPixels builds its values, with red in the high byte, so the palette bytes {0x00,
// 0x00, 0xFF} must decode to R.
constexpr std::uint32_t K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;

// The designated initializers in BmpCases have to follow the order of these fields, so moving a
// field means moving it in every entry.
struct BmpCase {
  const char* name;
  // The complete file as raw bytes. Pixel literals with a zero byte before their end need an
  // explicit length, because a string built from a bare literal stops at the first zero.
  std::string file;
  int width;
  // The decoded height, which is positive even when the stored one is not: the top-down case
  // stores -2 and expects 2.
  int height;
  std::vector<std::uint32_t> pixels;  // top row first
};

// Rows are handed to PackRows top row first, whichever way the file stores them; the top-down case
// passes false along with its negative height, and both 24-bit cases expect the same pixels.
std::vector<BmpCase> BmpCases() {
  // In the 1-bit case 0xA5 is 10100101b and gives eight pixels, and the ninth is the top bit of
  // 0x80. In the RLE4 case 05 12 repeats the nibbles 1 and 2 for five pixels, giving R G R G R as
  // the bottom row; above it, the literal 00 03 20 10 gives entries 2, 0, 1 and 02 33 adds two of
  // entry 3.
  return {
      {.name = "24 bits bottom-up",
       .file = MakeBmp({.width = 2,
                        .height = 2,
                        .bits = 24,
                        .pixels = PackRows({std::string("\0\0\xFF\0\xFF\0", 6),
                                            std::string("\xFF\0\0\xFF\xFF\xFF", 6)})}),
       .width = 2,
       .height = 2,
       .pixels = {R, G, B, W}},
      {.name = "24 bits top-down",
       .file = MakeBmp({.width = 2,
                        .height = -2,
                        .bits = 24,
                        .pixels = PackRows({std::string("\0\0\xFF\0\xFF\0", 6),
                                            std::string("\xFF\0\0\xFF\xFF\xFF", 6)},
                                           false)}),
       .width = 2,
       .height = 2,
       .pixels = {R, G, B, W}},
      {.name = "32 bits, alpha byte ignored",
       .file = MakeBmp({.width = 2,
                        .height = 1,
                        .bits = 32,
                        .pixels = std::string("\x11\x22\x33\x00\x44\x55\x66\x7F", 8)}),
       .width = 2,
       .height = 1,
       .pixels = {0x332211, 0x665544}},
      {.name = "16 bits 5-5-5, channels widened by bit replication",
       // 0x7C00 full red; 0x0010 blue 10000b -> 10000100b; 0x03FF green and blue full.
       .file = MakeBmp({.width = 3,
                        .height = 1,
                        .bits = 16,
                        .pixels = PackRows({std::string("\x00\x7C\x10\x00\xFF\x03", 6)})}),
       .width = 3,
       .height = 1,
       .pixels = {R, 0x000084, 0x00FFFF}},
      {.name = "16 bits 5-6-5 bit fields after an info header",
       // 0x0821: red 00001b -> 0x08, green 000001b -> 0x04, blue 00001b -> 0x08.
       .file = MakeBmp({.width = 3,
                        .height = 1,
                        .bits = 16,
                        .compression = 3,
                        .masks = {0xF800, 0x07E0, 0x001F},
                        .pixels = PackRows({std::string("\x00\xF8\xE0\x07\x21\x08", 6)})}),
       .width = 3,
       .height = 1,
       .pixels = {R, G, 0x080408}},
      {.name = "32 bits bit fields in a v5 header, red in the low byte",
       .file = MakeBmp({.header_size = 124,
                        .width = 1,
                        .height = 1,
                        .bits = 32,
                        .compression = 3,
                        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0},
                        .pixels = std::string("\x11\x22\x33\x44", 4)}),
       .width = 1,
       .height = 1,
       .pixels = {0x112233}},
      {.name = "1 bit, a row across a byte boundary",
       .file = MakeBmp({.width = 9,
                        .height = 1,
                        .bits = 1,
                        .palette = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}},
                        .pixels = PackRows({"\xA5\x80"})}),
       .width = 9,
       .height = 1,
       .pixels = {W, K, W, K, K, W, K, W, W}},
      {.name = "4 bits",
       .file = MakeBmp({.width = 3,
                        .height = 2,
                        .bits = 4,
                        .palette = kPalette,
                        .pixels = PackRows({"\x12\x30", std::string("\x00\x10", 2)})}),
       .width = 3,
       .height = 2,
       .pixels = {R, G, B, K, K, R}},
      {.name = "8 bits with a short palette",
       .file = MakeBmp({.width = 3,
                        .height = 1,
                        .bits = 8,
                        .colours_used = 3,
                        .palette = {kPalette[0], kPalette[1], kPalette[2]},
                        .pixels = PackRows({"\x02\x01\x00"})}),
       .width = 3,
       .height = 1,
       .pixels = {G, R, K}},
      {.name = "core header, 8 bits, three-byte palette entries",
       .file = MakeBmp({.header_size = 12,
                        .width = 2,
                        .height = 2,
                        .bits = 8,
                        .palette = kPalette,
                        .pixels = PackRows({"\x01\x02", "\x03\x00"})}),
       .width = 2,
       .height = 2,
       .pixels = {R, G, B, K}},
      {.name = "core header, 24 bits",
       .file = MakeBmp({.header_size = 12,
                        .width = 1,
                        .height = 1,
                        .bits = 24,
                        .pixels = PackRows({"\x01\x02\x03"})}),
       .width = 1,
       .height = 1,
       .pixels = {0x030201}},
      {.name = "RLE8: runs, literal with padding, move, end of line, end of image",
       // Bottom row: four of 1. Middle: literal 2 1 2 (padded), one of 0. Top: move right
       // by 2, two of 2; the skipped pixels keep entry 0.
       .file = MakeBmp({.width = 4,
                        .height = 3,
                        .bits = 8,
                        .compression = 1,
                        .palette = kPalette,
                        .pixels = std::string("\x04\x01\0\0"
                                              "\0\x03\x02\x01\x02\0\x01\x00\0\0"
                                              "\0\x02\x02\x00\x02\x02\0\x01",
                                              22)}),
       .width = 4,
       .height = 3,
       .pixels = {K, K, G, G, G, R, G, K, R, R, R, R}},
      {.name = "RLE4: alternating nibbles and a literal run",
       .file = MakeBmp({.width = 5,
                        .height = 2,
                        .bits = 4,
                        .compression = 2,
                        .palette = kPalette,
                        .pixels = std::string("\x05\x12\0\0"
                                              "\0\x03\x20\x10\x02\x33\0\x01",
                                              12)}),
       .width = 5,
       .height = 2,
       .pixels = {G, K, R, B, B, R, G, R, G, R}},
      {.name = "RLE8 ending after the last row without end of image",
       .file = MakeBmp({.width = 2,
                        .height = 1,
                        .bits = 8,
                        .compression = 1,
                        .palette = kPalette,
                        .pixels = std::string("\x02\x03\0\0", 4)}),
       .width = 2,
       .height = 1,
       .pixels = {B, B}},
  };
}

TEST(BmpDecoderTest, DecodesEachVariantToKnownPixels) {
  for (const BmpCase& c : BmpCases()) {
    // ExpectDecodedPixels passes the same file name for every case, so this trace is what tells
    // which one failed. A fatal failure leaves only that helper, and the loop goes on with the
    // next case.
    SCOPED_TRACE(c.name);
    ExpectDecodedPixels(DecodeBmp, c.file, c.width, c.height, c.pixels);
  }
}

// Entry 0 is red here instead of black, so the expected colours can only come from the two entries
// that are really stored.
TEST(BmpDecoderTest, PaletteStopsAtThePixelOffset) {
  // The header promises 256 entries, but the pixels begin after two: the palette has two.
  DibLayout layout{.width = 2,
                   .height = 1,
                   .bits = 8,
                   .palette = {kPalette[1], kPalette[2]},
                   .pixels = PackRows({"\x01\x00"})};
  Bitmap bitmap;
  // The string from MakeBmp is a temporary that lives until the end of this statement, so the span
  // over it is valid for the call and must not be kept in a variable.
  DecodeBmp(AsBytes(MakeBmp(layout)), "short.bmp", bitmap);
  // Index 1 picks the second entry, kPalette[2], which is green; index 0 picks kPalette[1], which
  // is red.
  EXPECT_EQ(RgbPixels(bitmap), (std::vector<std::uint32_t>{G, R}));
}

}  // namespace
}  // namespace duovex::test
