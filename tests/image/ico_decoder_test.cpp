/*
 * Builds icon files in memory from DIB or PNG entries and checks the pixels that DecodeIco draws
 * on a white background. IconDib and Bgra supply the bytes of a DIB entry, MakeIco wraps one or
 * more entries into a file, and a table of cases hands the files to ExpectDecodedPixels with the
 * expected size and colours. The cases cover the mask, alpha and the choice between several
 * entries.
 */
#include "image/ico_decoder.h"

#include <gtest/gtest.h>

#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace duovex::test {
namespace {

constexpr std::uint32_t R = 0xFF0000, B = 0x0000FF, W = 0xFFFFFF;

// An icon DIB: header (height doubled), palette, colour rows and mask rows (top row first).
std::string IconDib(int width, int height, int bits, const std::vector<std::string>& colour_rows,
                    const std::vector<std::string>& mask_rows,
                    std::vector<std::array<std::uint8_t, 3>> palette = {}) {
  // Counted before std::move below takes the vector's contents.
  const auto colours = static_cast<std::uint32_t>(palette.size());
  return DibHeaderBytes({.width = width,
                         .height = 2 * height,
                         .bits = bits,
                         .colours_used = colours,
                         .palette = std::move(palette)}) +
         PackRows(colour_rows) + PackRows(mask_rows);
}

std::string Bgra(std::uint32_t rgb, std::uint8_t alpha) {
  // Built from a list of chars so that zero bytes survive: R with alpha 255 becomes 00 00 FF FF,
  // blue first.
  return {static_cast<char>(rgb & 0xFF), static_cast<char>(rgb >> 8 & 0xFF),
          static_cast<char>(rgb >> 16), static_cast<char>(alpha)};
}

struct IcoCase {
  const char* name;
  std::string file;
  int width;
  int height;
  // 0xRRGGBB values, row by row from the top.
  std::vector<std::uint32_t> pixels;
};

TEST(IcoDecoderTest, DrawsTheIconOnWhite) {
  // Entries are blue, green, red, so index 0 is B and index 1 is R. In the first case the top row
  // holds indexes 0, 1, 0 and mask 0x40 (binary 0100 0000) covers the middle pixel, which gives B,
  // W, B.
  const std::vector<std::array<std::uint8_t, 3>> palette = {{0xFF, 0, 0}, {0, 0, 0xFF}};
  // Blending 0 with alpha 128 onto white: (0 * 128 + 255 * 127 + 127) / 255 = 127.
  const std::string alpha_rows0 = Bgra(R, 255) + Bgra(B, 0);
  const std::string alpha_rows1 = Bgra(0x000000, 128) + Bgra(0x204060, 255);
  // Red, green, blue, alpha here, unlike the DIB rows: opaque red, half-transparent black and
  // fully transparent blue, which must come out white.
  const std::vector<std::uint8_t> png_rgba = {0xFF, 0, 0, 0xFF, 0, 0, 0, 128, 0, 0, 0xFF, 0};
  const std::vector<IcoCase> cases = {
      {.name = "4 bits, mask bits make pixels white",
       .file =
           MakeIco({{IconDib(3, 2, 4, {"\x01\x00", "\x10\x10"}, {"\x40", "\x20"}, palette), 4}}),
       .width = 3,
       .height = 2,
       .pixels = {B, W, B, R, B, W}},
      {.name = "32 bits with alpha blended onto white, mask ignored",
       .file = MakeIco({{IconDib(2, 2, 32, {alpha_rows0, alpha_rows1}, {"\xC0", "\xC0"}), 32}}),
       .width = 2,
       .height = 2,
       .pixels = {R, W, 0x7F7F7F, 0x204060}},
      {.name = "32 bits whose alpha is all zero use the mask",
       .file = MakeIco({{IconDib(2, 1, 32, {Bgra(R, 0) + Bgra(B, 0)}, {"\x40"}), 32}}),
       .width = 2,
       .height = 1,
       .pixels = {R, W}},
      {.name = "PNG entry blended onto white",
       .file = MakeIco({{EncodePng(3, 1, png_rgba), 32}}),
       .width = 3,
       .height = 1,
       .pixels = {R, 0x7F7F7F, W}},
      {.name = "the largest entry is taken, wherever it is",
       .file = MakeIco(
           {{IconDib(1, 1, 24, {"\xFF\0\0"}, {"\0"}), 24},
            {IconDib(2, 2, 24, {std::string(6, '\0'), std::string(6, '\0')}, {"\0", "\0"}), 24},
            {IconDib(1, 2, 24, {"\xFF\0\0", "\xFF\0\0"}, {"\0", "\0"}), 24}}),
       .width = 2,
       .height = 2,
       .pixels = {0, 0, 0, 0}},
      {.name = "equal sizes: the deeper colour wins",
       .file = MakeIco({{IconDib(1, 1, 4, {"\x10"}, {"\0"}, palette), 4},
                        {IconDib(1, 1, 24, {std::string("\x00\xFF\x00", 3)}, {"\0"}), 24}}),
       .width = 1,
       .height = 1,
       .pixels = {0x00FF00}},
  };
  for (const IcoCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDecodedPixels(DecodeIco, c.file, c.width, c.height, c.pixels);
  }
}

}  // namespace
}  // namespace duovex::test
