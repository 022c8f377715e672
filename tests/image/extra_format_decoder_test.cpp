// The extra-format decoders: lossless files give back their pixels exactly, every conversion
// (grey, palette, CMYK, 16-bit samples, alpha) lands on the rule it promises, and the first
// frame or page is the one taken.

#include <gtest/gtest.h>

#include <functional>

#include "image/extra_format_decoders.h"
#include "image/flatten_on_white.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/extra_format_fixtures.h"

namespace duovex::test {
namespace {

using Decoder = void (*)(std::span<const std::uint8_t>, const std::string&, Bitmap&,
                         const ImageLimits&);

// Every pixel a different colour, so a shifted, flipped or swapped channel shows.
Bitmap Pattern(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The arguments are blue, green, red. Green alone identifies the row and blue then
      // identifies the column, as long as the casts do not wrap. At 23 by 17 the last pixel has
      // blue 22 * 7 + 16 = 170, green 176 and red 255 - 66 - 80 = 109, so all stay within a byte;
      // a much larger picture would wrap and could repeat colours.
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 7 + y),
                       static_cast<std::uint8_t>(y * 11),
                       static_cast<std::uint8_t>(255 - x * 3 - y * 5));
    }
  }
  return picture;
}

// Gives the 0xRRGGBB form that RgbPixels returns. Nothing is masked, so each argument must be at
// most 255: a green of 0x100 would spill into red.
std::uint32_t Rgb(unsigned red, unsigned green, unsigned blue) {
  return red << 16 | green << 8 | blue;
}
// Grey(0xFF) also serves as the expected white wherever a pixel is fully transparent.
std::uint32_t Grey(unsigned value) { return Rgb(value, value, value); }
// Expected colour of a partly transparent pixel. It goes through BlendOnWhite, so these
// expectations follow that function's rounding and change with it; the fully transparent pixels in
// the tables are written as plain white instead and do not depend on it.
std::uint32_t OnWhite(unsigned red, unsigned green, unsigned blue, unsigned alpha) {
  const auto a = static_cast<std::uint8_t>(alpha);
  return Rgb(BlendOnWhite(static_cast<std::uint8_t>(red), a),
             BlendOnWhite(static_cast<std::uint8_t>(green), a),
             BlendOnWhite(static_cast<std::uint8_t>(blue), a));
}

struct LosslessCase {
  const char* format;
  // A std::function because the table mixes plain functions with a lambda. WebpOf takes options as
  // a second parameter, and a default argument is lost when a function is called through a
  // pointer, so the lambda supplies the one-argument form.
  std::function<std::string(const Bitmap&)> encode;
  // A plain pointer carries no default arguments either, which is why ExpectDecodedPixels always
  // passes the limits explicitly.
  Decoder decode;
};

TEST(ExtraFormatDecoders, LosslessFilesGiveTheirPixelsExactly) {
  // The sides differ, so exchanged dimensions are noticed, and a row of 23 * 3 = 69 bytes is no
  // multiple of four, so a wrong assumption about row padding would shift the rows that follow.
  const Bitmap picture = Pattern(23, 17);
  const LosslessCase cases[] = {
      {.format = "PNG", .encode = PngOf, .decode = DecodePng},
      {.format = "WebP", .encode = [](const Bitmap& b) { return WebpOf(b); }, .decode = DecodeWebp},
      {.format = "TIFF", .encode = TiffOf, .decode = DecodeTiff},
      {.format = "JPEG XL", .encode = JxlOf, .decode = DecodeJxl},
  };
  for (const LosslessCase& c : cases) {
    SCOPED_TRACE(c.format);
    // The source picture itself supplies the expected values, so encoder and decoder together must
    // not change a single channel.
    ExpectDecodedPixels(c.decode, c.encode(picture), 23, 17, RgbPixels(picture));
  }
}

// Each case brings its own decoder, which lets PNG, TIFF, WebP and JPEG XL entries share one list
// and one loop.
struct ConversionCase {
  const char* name;
  std::string file;
  Decoder decode;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

// Puts the high byte first, the order in which PNG stores 16-bit samples: 129 becomes 00 81.
// Values must fit in 16 bits.
std::string Be16(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out += {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
  return out;
}
// Puts the bytes in the order of the machine running the test, for the TIFF fixtures: 0x12FF
// becomes FF 12 on a little-endian machine, where Be16 gives 12 FF.
std::string Ne16(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) {
    // The copy to a 16-bit variable matters: the first two bytes of the wider unsigned value would
    // be its high half on a big-endian machine.
    const std::uint16_t sample = static_cast<std::uint16_t>(v);
    out.append(reinterpret_cast<const char*>(&sample), 2);
  }
  return out;
}

// The 16-bit samples are chosen to tell rounding from dropping the low byte. 0x12FF is 4863, and
// 4863 / 257 is about 18.9, so it becomes 0x13 and not 0x12; 0x0081 becomes 1 and not 0. In the
// palette case, entry 1 has alpha 0 and must come out white whatever its stored colour, while
// entry 2 is blended at alpha 0x80.
std::vector<ConversionCase> PngCases() {
  return {
      {.name = "grey, 8 bits",
       .file = MakePng({.width = 3,
                        .height = 1,
                        .colour = kPngGrey,
                        .samples = std::string("\x00\x80\xFF", 3)}),
       .decode = DecodePng,
       .width = 3,
       .height = 1,
       .pixels = {Grey(0), Grey(0x80), Grey(0xFF)}},
      // 128 / 257 is just below a half, 129 / 257 just above it; truncation would give 0 twice.
      {.name = "grey, 16 bits, rounded",
       .file = MakePng({.width = 4,
                        .height = 1,
                        .bit_depth = 16,
                        .colour = kPngGrey,
                        .samples = Be16({128, 129, 0x8080, 0xFFFF})}),
       .decode = DecodePng,
       .width = 4,
       .height = 1,
       .pixels = {Grey(0), Grey(1), Grey(0x80), Grey(0xFF)}},
      {.name = "RGB, 16 bits, rounded",
       .file = MakePng({.width = 1,
                        .height = 1,
                        .bit_depth = 16,
                        .colour = kPngRgb,
                        .samples = Be16({0x12FF, 0xFF7F, 0x0081})}),
       .decode = DecodePng,
       .width = 1,
       .height = 1,
       .pixels = {Rgb(0x13, 0xFF, 0x01)}},
      {.name = "palette with transparency",
       .file = MakePng({.width = 3,
                        .height = 1,
                        .colour = kPngPalette,
                        .samples = std::string("\x00\x01\x02", 3),
                        .palette = std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9),
                        .transparency = std::string("\xFF\x00\x80", 3)}),
       .decode = DecodePng,
       .width = 3,
       .height = 1,
       .pixels = {Rgb(0x10, 0x20, 0x30), Grey(0xFF), OnWhite(0x70, 0x80, 0x90, 0x80)}},
      {.name = "grey with alpha",
       .file = MakePng({.width = 2,
                        .height = 1,
                        .colour = kPngGreyAlpha,
                        .samples = std::string("\x40\xFF\x40\x40", 4)}),
       .decode = DecodePng,
       .width = 2,
       .height = 1,
       .pixels = {Grey(0x40), OnWhite(0x40, 0x40, 0x40, 0x40)}},
      {.name = "RGBA flattened on white as icons are",
       .file = MakePng({.width = 2,
                        .height = 1,
                        .colour = kPngRgba,
                        .samples = std::string("\x10\x80\xF0\x00\x10\x80\xF0\xC0", 8)}),
       .decode = DecodePng,
       .width = 2,
       .height = 1,
       .pixels = {Grey(0xFF), OnWhite(0x10, 0x80, 0xF0, 0xC0)}},
      // A gamma of 1.0 would brighten every mid-tone if it were applied.
      {.name = "gamma chunk ignored",
       .file = MakePng({.width = 1,
                        .height = 1,
                        .samples = "\x40\x80\xC0",
                        .gamma = std::string("\x00\x01\x86\xA0", 4)}),
       .decode = DecodePng,
       .width = 1,
       .height = 1,
       .pixels = {Rgb(0x40, 0x80, 0xC0)}},
  };
}

// The palette case packs four 2-bit pixels into one byte: 0x1B is 00 01 10 11b, so the row walks
// through entries 0 to 3 in order. In the CMYK case no ink at all gives white, and full cyan
// removes only red, leaving Rgb(0, 0xFF, 0xFF).
std::vector<ConversionCase> TiffCases() {
  // A TIFF colour map holds all reds, then all greens, then all blues, as 16-bit values. With 2
  // bits there are four entries, so green starts at 4 and blue at 8. Entry 0 stays black.
  std::vector<std::uint16_t> map(3 * 4, 0);
  map[1] = 0xFFFF;      // entry 1 red
  map[4 + 2] = 0x8080;  // entry 2 green
  // 0x4040 is 0x40 * 257, so it narrows to exactly 0x40 and the expected value does not hang on
  // rounding.
  map[8 + 3] = 0x4040;  // entry 3 blue
  return {
      {.name = "grey, black is zero",
       .file = MakeTiff({.width = 2,
                         .height = 1,
                         .samples_per_pixel = 1,
                         .photometric = 1,
                         .pixels = std::string("\x00\x90", 2)}),
       .decode = DecodeTiff,
       .width = 2,
       .height = 1,
       .pixels = {Grey(0), Grey(0x90)}},
      {.name = "RGB, 16 bits, rounded",
       .file = MakeTiff(
           {.width = 1, .height = 1, .bits = 16, .pixels = Ne16({0x12FF, 0xFF7F, 0x0081})}),
       .decode = DecodeTiff,
       .width = 1,
       .height = 1,
       .pixels = {Rgb(0x13, 0xFF, 0x01)}},
      {.name = "grey, 16 bits, rounded",
       .file = MakeTiff({.width = 4,
                         .height = 1,
                         .samples_per_pixel = 1,
                         .bits = 16,
                         .photometric = 1,
                         .pixels = Ne16({128, 129, 0x12FF, 0xFFFF})}),
       .decode = DecodeTiff,
       .width = 4,
       .height = 1,
       .pixels = {Grey(0), Grey(1), Grey(0x13), Grey(0xFF)}},
      {.name = "palette",
       .file = MakeTiff({.width = 4,
                         .height = 1,
                         .samples_per_pixel = 1,
                         .bits = 2,
                         .photometric = 3,
                         .pixels = "\x1B",
                         .colour_map = map}),
       .decode = DecodeTiff,
       .width = 4,
       .height = 1,
       .pixels = {Grey(0), Rgb(0xFF, 0, 0), Rgb(0, 0x80, 0), Rgb(0, 0, 0x40)}},
      {.name = "CMYK",
       .file = MakeTiff({.width = 2,
                         .height = 1,
                         .samples_per_pixel = 4,
                         .photometric = 5,
                         .pixels = std::string("\x00\x00\x00\x00\xFF\x00\x00\x00", 8)}),
       .decode = DecodeTiff,
       .width = 2,
       .height = 1,
       .pixels = {Grey(0xFF), Rgb(0, 0xFF, 0xFF)}},
      {.name = "unassociated alpha flattened on white as icons are",
       .file = MakeTiff({.width = 2,
                         .height = 1,
                         .samples_per_pixel = 4,
                         .extra_sample = 2,
                         .pixels = std::string("\x10\x80\xF0\x00\x10\x80\xF0\xC0", 8)}),
       .decode = DecodeTiff,
       .width = 2,
       .height = 1,
       .pixels = {Grey(0xFF), OnWhite(0x10, 0x80, 0xF0, 0xC0)}},
      {.name = "first page of two",
       .file = MakeTiff({.width = 1, .height = 1, .pixels = "\x01\x02\x03", .pages = 2}),
       .decode = DecodeTiff,
       .width = 1,
       .height = 1,
       .pixels = {Rgb(1, 2, 3)}},
      // Bottom-left orientation would flip the rows if the tag were honoured.
      {.name = "orientation tag ignored",
       .file = MakeTiff(
           {.width = 1, .height = 2, .pixels = "\x01\x02\x03\x04\x05\x06", .orientation = 4}),
       .decode = DecodeTiff,
       .width = 1,
       .height = 2,
       .pixels = {Rgb(1, 2, 3), Rgb(4, 5, 6)}},
  };
}

// Gathers the PNG and TIFF tables, adds the WebP and JPEG XL cases and runs them all alike. The
// JPEG XL samples alternate grey and alpha: 128 with full alpha rounds to 0, 0x12FF with full
// alpha to 0x13, and 0x4040 with 0x8080 becomes grey 0x40 at alpha 0x80, blended on white.
TEST(ExtraFormatDecoders, ConversionsToBlueGreenRed) {
  std::vector<ConversionCase> cases = PngCases();
  // The vector from TiffCases is a temporary that lives as long as the loop, so its entries can be
  // moved from instead of copying their files.
  for (ConversionCase& c : TiffCases()) cases.push_back(std::move(c));
  // Both pixels have the same colour, so in the alpha case any difference between them comes from
  // the alpha values alone.
  const Bitmap two = FlatPicture(2, 1, 0x306090);
  cases.push_back({.name = "WebP alpha flattened on white as icons are",
                   .file = WebpOf(two, {.alpha = true, .alpha_values = {0xFF, 0x40}}),
                   .decode = DecodeWebp,
                   .width = 2,
                   .height = 1,
                   .pixels = {Rgb(0x30, 0x60, 0x90), OnWhite(0x30, 0x60, 0x90, 0x40)}});
  // 16-bit grey with alpha: rounded to 8 bits, then flattened on white.
  cases.push_back({.name = "JPEG XL grey and alpha, 16 bits",
                   .file = GreyAlphaJxl(3, 1, {128, 0xFFFF, 0x12FF, 0xFFFF, 0x4040, 0x8080}),
                   .decode = DecodeJxl,
                   .width = 3,
                   .height = 1,
                   .pixels = {Grey(0), Grey(0x13), OnWhite(0x40, 0x40, 0x40, 0x80)}});
  cases.push_back({.name = "WebP animation: the first frame",
                   .file = WebpOf(two, {.animated = true}),
                   .decode = DecodeWebp,
                   .width = 2,
                   .height = 1,
                   .pixels = {Rgb(0x30, 0x60, 0x90), Rgb(0x30, 0x60, 0x90)}});
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectDecodedPixels(c.decode, c.file, c.width, c.height, c.pixels);
  }
}

// Lossy coding gives no exact pixels, so a flat picture is used and only its centre is compared,
// within 6 of the source.
TEST(ExtraFormatDecoders, LossyWebpIsCloseToItsSource) {
  Bitmap decoded;
  DecodeWebp(AsBytes(WebpOf(FlatPicture(32, 24, 0x4080C0), {.lossless = false})), "lossy.webp",
             decoded);
  // The size checks are fatal so that the pixel below is read only from a picture known to contain
  // it.
  ASSERT_EQ(decoded.Width(), 32);
  ASSERT_EQ(decoded.Height(), 24);
  const std::uint8_t* p = decoded.Pixel(16, 12);
  // Pixels are stored blue first, so 0xC0, the low byte of 0x4080C0, is expected at index 0.
  // Exchanged red and blue would be off by 128, far beyond the tolerance.
  EXPECT_NEAR(p[0], 0xC0, 6);
  EXPECT_NEAR(p[1], 0x80, 6);
  EXPECT_NEAR(p[2], 0x40, 6);
}

TEST(ExtraFormatDecoders, HeifAndAvifDecodeThroughTheirCodecs) {
  // Both codings go through DecodeHeif. A missing encoder skips just its own round, so the other
  // coding is still checked.
  for (const bool av1 : {false, true}) {
    SCOPED_TRACE(av1 ? "AVIF" : "HEIC");
    const std::string file = HeifOf(FlatPicture(64, 48, 0x4080C0), av1);
    if (file.empty()) {
      // libheif was built without an encoder for this coding; nothing to decode here.
      continue;
    }
    Bitmap decoded;
    // The same file name is passed for both codings, so it does not tell the decoder which one it
    // gets. A throw here ends the whole test, and a HEIC failure therefore keeps the AVIF round
    // from running.
    ASSERT_NO_THROW(DecodeHeif(AsBytes(file), "picture.heic", decoded));
    ASSERT_EQ(decoded.Width(), 64);
    ASSERT_EQ(decoded.Height(), 48);
    const std::uint8_t* p = decoded.Pixel(32, 24);
    // The tolerance is 8 here: blue may lie between 184 and 200.
    EXPECT_NEAR(p[0], 0xC0, 8);
    EXPECT_NEAR(p[1], 0x80, 8);
    EXPECT_NEAR(p[2], 0x40, 8);
  }
}

TEST(ExtraFormatDecoders, NarrowSampleRoundsToNearest) {
  struct Case {
    std::uint32_t value;
    std::uint32_t max;
    int expected;
  };
  const Case cases[] = {
      {.value = 0, .max = 65535, .expected = 0},
      {.value = 128, .max = 65535, .expected = 0},
      {.value = 129, .max = 65535, .expected = 1},
      {.value = 65535, .max = 65535, .expected = 255},
      {.value = 2, .max = 1023, .expected = 0},
      {.value = 3, .max = 1023, .expected = 1},
      {.value = 1023, .max = 1023, .expected = 255},
      {.value = 2047, .max = 4095, .expected = 127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NarrowSample(c.value, c.max), c.expected) << c.value << " of " << c.max;
  }
}

}  // namespace
}  // namespace duovex::test
