// The extra formats against headers that promise more than their files hold, files that are
// not pictures at all, and the memory a decode may take: each lie is refused from the head or
// the directory before anything as large as the picture is reserved, and every buffer as large
// as the picture counts against the decode's limit.

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/heif_grid_check.h"
#include "image/image_loader.h"
#include "image/pixel_budget.h"
#include "image/png_decoder.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/forged_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// An icon file around one PNG picture.
std::string IcoAround(const std::string& png) {
  std::string ico("\0\0\1\0\1\0", 6);
  std::string entry("\0\0\0\0\1\0\x20\0", 8);
  for (const std::uint32_t value : {static_cast<std::uint32_t>(png.size()), 22u}) {
    for (int i = 0; i < 4; ++i) entry += static_cast<char>(value >> (8 * i) & 0xFF);
  }
  return ico + entry + png;
}

// A TIFF of one 8-bit grey strip or tile with the sizes and data given.
std::string GreyTiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression,
                     const std::string& data, std::uint32_t tile_side = 0) {
  std::vector<TiffField> fields = {{256, 4, 1, width},       {257, 4, 1, height}, {258, 3, 1, 8},
                                   {259, 3, 1, compression}, {262, 3, 1, 1},      {277, 3, 1, 1}};
  // Three fields more place the data: offset, length and rows or tile side (two for tiles).
  const std::uint32_t data_at = TiffTailOffset(fields.size() + (tile_side > 0 ? 4 : 3));
  const auto bytes = static_cast<std::uint32_t>(data.size());
  if (tile_side > 0) {
    fields.insert(
        fields.end(),
        {{322, 4, 1, tile_side}, {323, 4, 1, tile_side}, {324, 4, 1, data_at}, {325, 4, 1, bytes}});
  } else {
    fields.insert(fields.end(), {{273, 4, 1, data_at}, {278, 4, 1, height}, {279, 4, 1, bytes}});
  }
  return TiffWithFields(fields, data);
}

struct LyingCase {
  std::string name;  // the file name; its extension chooses the decoder
  std::string bytes;
  std::string says;              // part of the refusal
  bool reserves_nothing = true;  // refused before the picture's size went to the budget
};

std::vector<LyingCase> LyingCases() {
  const std::string huge_png = MakePng(
      {.width = 20000, .height = 20000, .colour = kPngRgb, .samples = std::string(600, 'a')});
  return {
      {"20000-square.png", huge_png, "PNG file too short for its picture size"},
      {"20000-square-png-inside.ico", IcoAround(huge_png),
       "PNG file too short for its picture size"},
      {"65535-by-6000-empty-strip.tif", GreyTiff(65535, 6000, 1, ""), "lies outside the file"},
      {"65520-tile-no-data.tif", GreyTiff(16000, 16000, 1, "", 65520), "lies outside the file"},
      {"65520-tile-a-byte.tif", GreyTiff(16000, 16000, 1, "a", 65520),
       "too short for its picture size"},
      // libtiff takes a lone uncompressed strip's length from the picture's size, which
      // reaches past the end of the file.
      {"uncompressed-strip-too-short.tif", GreyTiff(20000, 20000, 1, std::string(1000, 'a')),
       "lies outside the file"},
      {"deflate-strip-too-short.tif", GreyTiff(20000, 20000, 8, std::string(100, 'a')),
       "TIFF file too short for its picture size"},
      {"grid-of-one-tile-item.heic", HeifGridBoxes({.tiles = 16, .shared_item = true}),
       "one coded tile more than once"},
      {"grid-of-one-tile-data.heic", HeifGridBoxes({.tiles = 16, .shared_data = true}),
       "one coded tile more than once"},
      {"forty-hidden-layers.jxl", JxlLayers(256, 40), "takes too long to decode", false},
  };
}

TEST(ExtraFormatLimits, HeadersThatPromiseMoreThanTheFileHoldsAreRefusedBeforeTheBudget) {
  TempFolder folder;
  for (const LyingCase& c : LyingCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, c.bytes);
    PixelBudget budget(std::int64_t{1} << 40);
    PixelReservation reservation(budget);
    Bitmap bitmap;
    try {
      LoadImageAsBitmap(path, bitmap, true, {.reservation = &reservation});
      ADD_FAILURE() << "decoded " << bitmap.Width() << " x " << bitmap.Height();
    } catch (const FormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    if (c.reserves_nothing) {
      EXPECT_EQ(reservation.held(), 0);
    }
  }
}

TEST(ExtraFormatLimits, AFewHiddenLayersStillMakeTheirFirstFrame) {
  Bitmap bitmap;
  const std::string three = JxlLayers(64, 3);
  DecodeJxl(AsBytes(three), "three-layers.jxl", bitmap);
  ASSERT_EQ(bitmap.Width(), 64);
  // The last layer replaces the canvas: its colour is 14, 64, 114 in red, green, blue.
  EXPECT_EQ(RgbPixels(bitmap)[0], 0x0E4072u);
}

TEST(ExtraFormatLimits, AFileOfZerosNamedLikeAPictureIsRefusedByItsHead) {
  TempFolder folder;
  for (const char* name :
       {"zeros.png", "zeros.webp", "zeros.tif", "zeros.heic", "zeros.avif", "zeros.jxl"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.Write(name, "");
    // 256 MiB of zeros, sparse: a whole read would show as the time and memory it takes.
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{256} << 20), 0);
    Bitmap bitmap;
    try {
      LoadImageAsBitmap(path, bitmap, true);
      ADD_FAILURE() << "decoded";
    } catch (const FormatError& error) {
      EXPECT_NE(std::string(error.what()).find(": not a "), std::string::npos) << error.what();
    }
  }
}

TEST(ExtraFormatLimits, TheHeadOfAValidFileOfEachFormatPassesItsCheck) {
  const Bitmap picture = FlatPicture(40, 30, 0x336699);
  struct Case {
    ImageKind kind;
    std::string bytes;
  };
  std::vector<Case> cases = {{ImageKind::kPng, PngOf(picture)},
                             {ImageKind::kWebp, WebpOf(picture)},
                             {ImageKind::kWebp, WebpOf(picture, {.lossless = false})},
                             // The bare bitstreams inside, which libwebp takes as well.
                             {ImageKind::kWebp, WebpOf(picture).substr(20)},
                             {ImageKind::kWebp, WebpOf(picture, {.lossless = false}).substr(20)},
                             {ImageKind::kTiff, TiffOf(picture)},
                             {ImageKind::kJxl, JxlOf(picture)}};
  if (const std::string heic = HeifOf(picture, false); !heic.empty()) {
    cases.push_back({ImageKind::kHeif, heic});
  }
  for (const Case& c : cases) {
    // The whole file, and a head cut short as for a large file.
    EXPECT_NO_THROW(CheckImageHead(c.kind, AsBytes(c.bytes), c.bytes.size(), "valid"));
    EXPECT_NO_THROW(CheckImageHead(c.kind, AsBytes(c.bytes).first(c.bytes.size() / 2),
                                   c.bytes.size(), "valid"));
  }
}

TEST(HeifGridTiles, EachCodedTileCountsOnce) {
  struct Case {
    const char* name;
    HeifGridLayout layout;
    bool refused;
  };
  const Case cases[] = {
      {"distinct tiles", {.tiles = 9}, false},
      {"one item named nine times", {.tiles = 9, .shared_item = true}, true},
      {"nine items over one place", {.tiles = 9, .shared_data = true}, true},
      {"one tile", {.tiles = 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = HeifGridBoxes(c.layout);
    if (c.refused) {
      EXPECT_THROW(CheckHeifGridTiles(AsBytes(file), "grid.heic"), FormatError);
    } else {
      EXPECT_NO_THROW(CheckHeifGridTiles(AsBytes(file), "grid.heic"));
    }
  }
  // A plain picture and bytes that are no boxes at all are left to libheif.
  const std::string heic = HeifOf(FlatPicture(20, 20, 0x102030), false);
  EXPECT_NO_THROW(CheckHeifGridTiles(AsBytes(heic), "plain.heic"));
  EXPECT_NO_THROW(CheckHeifGridTiles(AsBytes(std::string(7, 'x')), "short.heic"));
}

// What a decode holds as large as the picture is reserved and held against its limit: with one
// byte less of allowance the same file is refused before it allocates. A few rows or a strip
// are reserved beside it.
TEST(ExtraFormatLimits, EveryBufferAsLargeAsThePictureCountsAgainstTheDecode) {
  constexpr int kWidth = 60;
  constexpr int kHeight = 40;
  constexpr std::int64_t kArea = std::int64_t{kWidth} * kHeight;
  Bitmap picture(kWidth, kHeight);
  std::vector<std::uint8_t> alpha(kArea);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 6),
                       static_cast<std::uint8_t>(x + y));
      alpha[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(x * 4 + 15);
    }
  }
  struct Case {
    std::string name;
    std::string bytes;
    std::int64_t per_pixel;  // the bytes a pixel held against the limit
  };
  std::vector<Case> cases = {
      {"plain.png", PngOf(picture), 3},
      {"lossy-opaque.webp", WebpOf(picture, {.lossless = false}), 3},
      {"lossy-alpha.webp",
       WebpOf(picture, {.lossless = false, .alpha = true, .alpha_values = alpha}), 5},
      {"lossless.webp", WebpOf(picture), 8},
      {"one-strip.tif", TiffOf(picture), 4},
      // Enough rows that they are read a band of strips at a time.
      {"many-strips.tif", PlainTiffOf(FlatPicture(1200, 1000, 0x405060), {.rows_per_strip = 4}), 3},
      {"rgb.jxl", JxlOf(picture), 3},
      {"png-inside.ico", IcoAround(PngOf(picture)), 3},
      // A gamma chunk takes the simplified reader, which holds four bytes a pixel.
      {"gamma-png-inside.ico",
       IcoAround(MakePng({.width = kWidth,
                          .height = kHeight,
                          .colour = kPngGrey,
                          .samples = std::string(static_cast<std::size_t>(kArea), '\x40'),
                          .gamma = std::string("\0\0\x7A\x12", 4)})),
       4},
  };
  if (const std::string heic = HeifOf(picture, false); !heic.empty()) {
    cases.push_back({"picture.heic", heic, 7});
  }
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, c.bytes);
    PixelBudget budget(std::int64_t{1} << 40);
    std::int64_t held = 0;
    std::int64_t area = 0;
    {
      PixelReservation reservation(budget);
      Bitmap bitmap;
      LoadImageAsBitmap(path, bitmap, true, {.reservation = &reservation});
      held = reservation.held();
      area = std::int64_t{bitmap.Width()} * bitmap.Height();
    }
    const std::int64_t limit = area * c.per_pixel;
    EXPECT_GE(held, limit);
    Bitmap bitmap;
    EXPECT_NO_THROW(LoadImageAsBitmap(path, bitmap, true, {.max_decode_bytes = limit}));
    if (c.per_pixel > 3) {
      // Past the bitmap's own bytes the decode limit refuses the file by name.
      try {
        LoadImageAsBitmap(path, bitmap, true, {.max_decode_bytes = limit - 1});
        ADD_FAILURE() << "decoded within " << limit - 1 << " bytes";
      } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("too large to decode"), std::string::npos)
            << error.what();
      }
    }
  }
}

TEST(ExtraFormatLimits, InterlacedPngRowsLandWhereThePlainFileHasThem) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    int bit_depth;
    int colour;
    std::string palette = {};
    std::string transparency = {};
  };
  const Case cases[] = {
      {"grey", 13, 11, 8, kPngGrey},
      {"grey 16-bit", 9, 10, 16, kPngGrey},
      {"grey and alpha", 17, 5, 8, kPngGreyAlpha},
      {"colour", 13, 11, 8, kPngRgb},
      {"colour 16-bit", 8, 8, 16, kPngRgb},
      {"colour and alpha", 10, 13, 8, kPngRgba},
      {"colour and alpha 16-bit", 3, 2, 16, kPngRgba},
      {"palette with transparency", 11, 9, 8, kPngPalette, std::string(48, '\x55'),
       std::string("\x00\x80\xFF\x10", 4)},
      {"one pixel", 1, 1, 8, kPngRgb},
      {"one column", 1, 9, 8, kPngRgb},
      {"one row", 9, 1, 8, kPngRgba},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = c.colour == kPngRgb         ? 3
                         : c.colour == kPngRgba      ? 4
                         : c.colour == kPngGreyAlpha ? 2
                                                     : 1;
    std::string samples(std::size_t{c.width} * c.height * channels * c.bit_depth / 8, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<char>(c.colour == kPngPalette ? i % 16 : i * 37 + i / 7);
    }
    PngLayout layout{.width = c.width,
                     .height = c.height,
                     .bit_depth = c.bit_depth,
                     .colour = c.colour,
                     .samples = samples,
                     .palette = c.palette,
                     .transparency = c.transparency};
    Bitmap plain;
    DecodePng(AsBytes(MakePng(layout)), "plain.png", plain);
    layout.interlaced = true;
    Bitmap interlaced;
    DecodePng(AsBytes(MakePng(layout)), "interlaced.png", interlaced);
    ASSERT_EQ(interlaced.Width(), plain.Width());
    EXPECT_EQ(RgbPixels(interlaced), RgbPixels(plain));
  }
}

// An icon's PNG picture read row by row has the values libpng's simplified reader gives it,
// for every layout that reader takes as stored; one with a gamma chunk still goes through it.
TEST(IconPngRows, EveryLayoutTakenAsStoredMatchesTheSimplifiedReader) {
  struct Case {
    const char* name;
    int bit_depth;
    int colour;
    std::string palette = {};
    std::string transparency = {};
    bool interlaced = false;
    std::string gamma = {};
  };
  const std::string palette = [] {
    std::string entries;
    for (int i = 0; i < 256; ++i)
      entries += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
    return entries;
  }();
  const Case cases[] = {
      {"grey 1-bit", 1, kPngGrey},
      {"grey 2-bit", 2, kPngGrey},
      {"grey 4-bit", 4, kPngGrey},
      {"grey 8-bit", 8, kPngGrey},
      {"grey with a transparent level", 8, kPngGrey, {}, std::string("\0\x21", 2)},
      {"grey and alpha", 8, kPngGreyAlpha},
      {"colour", 8, kPngRgb},
      {"colour with a transparent colour", 8, kPngRgb, {}, std::string("\0\x21\0\x42\0\x63", 6)},
      {"colour and alpha", 8, kPngRgba},
      {"colour and alpha, interlaced", 8, kPngRgba, {}, {}, true},
      {"palette 1-bit", 1, kPngPalette, palette.substr(0, 6)},
      {"palette 4-bit with transparency", 4, kPngPalette, palette.substr(0, 48),
       std::string("\x00\x40\x80\xC0\xFF\x10", 6)},
      {"palette 8-bit with transparency", 8, kPngPalette, palette, std::string(100, '\x7F')},
      {"palette 8-bit, interlaced", 8, kPngPalette, palette, {}, true},
      {"grey with a gamma chunk", 8, kPngGrey, {}, {}, false, std::string("\0\0\x7A\x12", 4)},
  };
  constexpr std::uint32_t kWidth = 23;
  constexpr std::uint32_t kHeight = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = c.colour == kPngRgb         ? 3
                         : c.colour == kPngRgba      ? 4
                         : c.colour == kPngGreyAlpha ? 2
                                                     : 1;
    const std::size_t row = (std::size_t{kWidth} * channels * c.bit_depth + 7) / 8;
    std::string samples(row * kHeight, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<char>(i * 73 + i / 5);
    }
    const std::string png = MakePng({.width = kWidth,
                                     .height = kHeight,
                                     .bit_depth = c.bit_depth,
                                     .colour = c.colour,
                                     .samples = samples,
                                     .palette = c.palette,
                                     .transparency = c.transparency,
                                     .gamma = c.gamma,
                                     .interlaced = c.interlaced});
    EXPECT_EQ(PngSamplesAsStored(AsBytes(png)), c.gamma.empty());
    Bitmap rows;
    DecodePngOnWhite(AsBytes(png), "rows.png", rows);
    Bitmap whole;
    DecodePngWithSimplifiedReader(AsBytes(png), "whole.png", whole);
    ASSERT_EQ(rows.Width(), whole.Width());
    EXPECT_EQ(RgbPixels(rows), RgbPixels(whole));
  }
}

TEST(ExtraFormatLimits, ATiffReadABandOfStripsAtATimeHasEveryRowInPlace) {
  Bitmap picture(1100, 1000);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                       static_cast<std::uint8_t>(x ^ y));
    }
  }
  for (const PlainTiffLayout& layout : {PlainTiffLayout{.rows_per_strip = 3},
                                        PlainTiffLayout{.rows_per_strip = 7, .deflate = true}}) {
    SCOPED_TRACE(layout.rows_per_strip);
    Bitmap bitmap;
    DecodeTiff(AsBytes(PlainTiffOf(picture, layout)), "strips.tif", bitmap);
    EXPECT_EQ(RgbPixels(bitmap), RgbPixels(picture));
  }
}

TEST(ExtraFormatLimits, AnOpaqueLossyWebpDecodesAsThroughFourChannels) {
  Bitmap picture(37, 23);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                       static_cast<std::uint8_t>(x * y));
    }
  }
  const std::string webp = WebpOf(picture, {.lossless = false});
  Bitmap bitmap;
  DecodeWebp(AsBytes(webp), "lossy.webp", bitmap);
  EXPECT_EQ(RgbPixels(bitmap), RgbPixels(WebpThroughFourChannels(webp)));
}

}  // namespace
}  // namespace duovex::test
