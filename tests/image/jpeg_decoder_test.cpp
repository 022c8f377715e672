/*
 * Encodes pictures to JPEG in memory, decodes them again and compares the result within what lossy
 * coding allows. Flat colours serve where pixels must match closely, and noise serves where the
 * coded data must be long enough to cut. The refusal tests check the exact message, and the tests
 * of very compressible files guard against refusing too much. The last two tests cover previews:
 * how ChoosePreviewScale picks a reduction, and what LoadPreviewBitmap then decodes and reports.
 */
#include "image/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/error.h"
#include "image/preview_loader.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// Four 8 x 8-aligned quadrants of flat colour: JPEG keeps flat blocks nearly exact.
Bitmap Quadrants(int width, int height) {
  // The edges fall on block borders only if half the width and half the height are multiples of 8,
  // as with 32 x 16 and 96 x 64. Otherwise a block would mix two colours and lose accuracy.
  Bitmap picture(width, height);
  const std::uint32_t colours[4] = {0xC02010, 0x10C020, 0x2010C0, 0x808080};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The comparisons count as 0 or 1: in a 32 x 16 picture, pixel (20, 3) gives 0 * 2 + 1 = 1,
      // the top-right colour.
      const std::uint32_t rgb = colours[(y >= height / 2) * 2 + (x >= width / 2)];
      picture.SetPixel(x, y, rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16);
    }
  }
  return picture;
}

int MaxDifference(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  // Walks the size of a alone, so b must be at least as large; callers assert the dimensions
  // first. The bytes are promoted to int before the subtraction, so a negative difference does not
  // wrap.
  for (int y = 0; y < a.Height(); ++y) {
    for (std::size_t i = 0; i < a.RowBytes(); ++i) {
      worst = std::max(worst, std::abs(a.Row(y)[i] - b.Row(y)[i]));
    }
  }
  return worst;
}

TEST(JpegDecoderTest, FlatGreyComesBackExactly) {
  // Grey has no chroma, and a flat block keeps only its DC term: the round trip is exact.
  const Bitmap picture = FlatPicture(33, 17, 0x646464);
  Bitmap bitmap;
  DecodeJpeg(AsBytes(EncodeJpeg(picture)), "grey.jpg", bitmap);
  ASSERT_EQ(bitmap.Width(), 33);
  ASSERT_EQ(bitmap.Height(), 17);
  EXPECT_EQ(RgbPixels(bitmap), RgbPixels(picture));
}

TEST(JpegDecoderTest, ColourLayoutsDecodeInBlueGreenRedOrder) {
  const Bitmap picture = Quadrants(32, 16);
  struct Case {
    const char* name;
    JpegOptions options;
  };
  const Case cases[] = {
      {.name = "baseline", .options = {}},
      {.name = "progressive", .options = {.progressive = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap;
    DecodeJpeg(AsBytes(EncodeJpeg(picture, c.options)), "colour.jpg", bitmap);
    ASSERT_EQ(bitmap.Width(), 32);
    ASSERT_EQ(bitmap.Height(), 16);
    // Rounding stays within 2, while swapped red and blue would be off by 0xC0 - 0x10 = 176 in the
    // first quadrant.
    EXPECT_LE(MaxDifference(bitmap, picture), 2);
  }
}

TEST(JpegDecoderTest, GreyscaleFileGivesGreyPixels) {
  const Bitmap picture = FlatPicture(16, 16, 0x00003C);  // the blue channel becomes the grey
  Bitmap bitmap;
  DecodeJpeg(AsBytes(EncodeJpeg(picture, {.grayscale = true})), "grey.jpg", bitmap);
  // The single grey channel is copied to blue, green and red.
  EXPECT_EQ(RgbPixels(bitmap), std::vector<std::uint32_t>(256, 0x3C3C3C));
}

TEST(JpegDecoderTest, CmykIsConvertedWithTheInkConventionOfTheFile) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 4> cmyk;
    bool adobe_marker;
    std::uint32_t rgb;
  };
  // With the Adobe marker the inks are stored inverted (255: no ink), so R = C * K / 255.
  const Case cases[] = {
      {.name = "Adobe, inverted",
       .cmyk = {255, 128, 0, 255},
       .adobe_marker = true,
       .rgb = 0xFF8000},
      {.name = "Adobe, inverted, half black",
       .cmyk = {255, 255, 255, 128},
       .adobe_marker = true,
       .rgb = 0x808080},
      {.name = "plain inks", .cmyk = {0, 127, 255, 0}, .adobe_marker = false, .rgb = 0xFF8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> inks;
    // 8 x 8 pixels of four ink bytes.
    for (int i = 0; i < 64; ++i) inks.insert(inks.end(), c.cmyk.begin(), c.cmyk.end());
    const std::string file = EncodeJpeg(
        Bitmap(8, 8), {.cmyk = true, .adobe_marker = c.adobe_marker, .cmyk_pixels = inks});
    Bitmap bitmap;
    DecodeJpeg(AsBytes(file), "cmyk.jpg", bitmap);
    EXPECT_EQ(RgbPixels(bitmap), std::vector<std::uint32_t>(64, c.rgb));
  }
}

TEST(JpegDecoderTest, RefusesAFileWithThousandsOfScans) {
  // Many scans make a small file decode for a very long time; the limit stops it early.
  const std::string file =
      EncodeJpeg(FlatPicture(8, 8, 0x202020), {.scan_per_bit = true, .grayscale = true});
  Bitmap bitmap;
  try {
    DecodeJpeg(AsBytes(file), "scans.jpg", bitmap);
    FAIL() << "no exception";
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "scans.jpg: damaged JPEG image (too many scans)");
  }
}

Bitmap Noise(int width, int height) {
  Bitmap noise(width, height);
  std::uint32_t state = 12345;  // fixed seed: noise makes plenty of entropy-coded data
  for (int y = 0; y < height; ++y) {
    for (std::size_t i = 0; i < noise.RowBytes(); ++i) {
      // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The byte comes from
      // the top of the state because the low bits of such a generator repeat after short periods.
      // The first state is 3,554,416,254, which gives the byte 211.
      state = state * 1103515245u + 12345u;
      noise.Row(y)[i] = static_cast<std::uint8_t>(state >> 24);
    }
  }
  return noise;
}

TEST(JpegDecoderTest, DataEndingBeforeTheLastRowIsRefusedNotFilledWithGrey) {
  // libjpeg would warn, feed an end marker and decode the missing rows flat grey.
  struct Case {
    const char* name;
    JpegOptions options;
  };
  const Case cases[] = {
      {.name = "baseline", .options = {.quality = 90}},
      {.name = "progressive", .options = {.quality = 90, .progressive = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = EncodeJpeg(Noise(64, 64), c.options);
    // FF DA starts a scan, and coded data cannot imitate it because a data byte FF is followed by
    // a stuffed 00. Searching from the end finds the last scan, so in the progressive file the
    // earlier scans stay whole.
    const std::size_t scan = file.rfind("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    // Keeps half of what follows the marker: with 5,000 bytes and the scan at 600, 600 + 4,400 / 2
    // = 2,800 remain.
    file.resize(scan + (file.size() - scan) / 2);
    Bitmap bitmap;
    try {
      DecodeJpeg(AsBytes(file), "cut.jpg", bitmap);
      // Unlike FAIL, this does not return, so the other layout is still tested.
      ADD_FAILURE() << "no exception";
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), "cut.jpg: damaged JPEG image (premature end of data)");
    }
  }
}

TEST(JpegDecoderTest, AFileLackingOnlyItsEndMarkerDecodes) {
  const Bitmap noise = Noise(64, 64);
  std::string file = EncodeJpeg(noise, {.quality = 90});
  // FF D9 is the end marker; the check makes sure that the cut below removes nothing else.
  ASSERT_EQ(file.substr(file.size() - 2), "\xFF\xD9");
  Bitmap whole;
  DecodeJpeg(AsBytes(file), "whole.jpg", whole);
  file.resize(file.size() - 2);
  Bitmap bitmap;
  DecodeJpeg(AsBytes(file), "no-end.jpg", bitmap);
  // Compared with the decoded whole file and not with the noise, which JPEG does not keep exactly.
  EXPECT_EQ(RgbPixels(bitmap), RgbPixels(whole));
}

// The least size a frame can be coded in must never refuse a real file: flat pictures with
// Huffman tables fitted to them come closest (one bit for each block's DC difference and one
// for its end of block), in every layout and at sizes that are not multiples of a block.
TEST(JpegDecoderTest, TinyAndHighlyCompressibleFilesStillDecode) {
  struct Case {
    const char* name;
    int width;
    int height;
    JpegOptions options;
  };
  // At two bits a block, 2047 x 1999 in 4:4:4 has 256 * 250 blocks in each of three components,
  // 384,000 bits or 48,000 bytes. In 4:2:0 it has 128 * 125 units of six blocks, 24,000 bytes. The
  // grey picture has 500 * 376 blocks, 47,000 bytes. A lower limit above these figures would
  // refuse such files.
  const Case cases[] = {
      {.name = "one pixel", .width = 1, .height = 1, .options = {.quality = 50}},
      {.name = "4:4:4 fitted",
       .width = 2047,
       .height = 1999,
       .options = {.quality = 50, .optimize = true}},
      {.name = "4:2:0 fitted",
       .width = 2047,
       .height = 1999,
       .options = {.quality = 50, .luma_sampling = 2, .optimize = true}},
      {.name = "grey fitted",
       .width = 4000,
       .height = 3001,
       .options = {.quality = 10, .grayscale = true, .optimize = true}},
      {.name = "progressive 4:2:0",
       .width = 2047,
       .height = 1999,
       .options = {.quality = 50, .progressive = true, .luma_sampling = 2}},
      {.name = "progressive grey",
       .width = 4000,
       .height = 3001,
       .options = {.quality = 10, .progressive = true, .grayscale = true}},
      {.name = "arithmetic",
       .width = 2048,
       .height = 2048,
       .options = {.quality = 50, .arithmetic = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = EncodeJpeg(FlatPicture(c.width, c.height, 0x406080), c.options);
    Bitmap bitmap;
    // The file size is printed on failure, since it is what a size limit would be judged by.
    ASSERT_NO_THROW(DecodeJpeg(AsBytes(file), "flat.jpg", bitmap)) << file.size() << " bytes";
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
  }
}

TEST(PreviewLoaderTest, ChoosesTheLargestReductionThatStillCoversTheBox) {
  struct Case {
    int width, height, box_width, box_height, denominator;
  };
  // Reduced sizes round up, and both sides must reach the box: 4000 / 8 = 500 is too narrow for
  // 501, but 4001 / 8 becomes 501 and fits. A box of 401 x 100 rules out halving 800 x 600 by its
  // width alone. A picture smaller than the box keeps denominator 1.
  const Case cases[] = {
      {.width = 4000, .height = 3000, .box_width = 500, .box_height = 375, .denominator = 8},
      {.width = 4000, .height = 3000, .box_width = 501, .box_height = 375, .denominator = 4},
      {.width = 4000, .height = 3000, .box_width = 500, .box_height = 376, .denominator = 4},
      {.width = 4001, .height = 3000, .box_width = 501, .box_height = 375, .denominator = 8},
      {.width = 800, .height = 600, .box_width = 400, .box_height = 300, .denominator = 2},
      {.width = 800, .height = 600, .box_width = 401, .box_height = 100, .denominator = 1},
      {.width = 300, .height = 200, .box_width = 400, .box_height = 300, .denominator = 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePreviewScale(c.width, c.height, c.box_width, c.box_height), c.denominator)
        << c.width << " x " << c.height << " in " << c.box_width << " x " << c.box_height;
  }
}

TEST(PreviewLoaderTest, DecodesLargeJpegsScaledAndOtherFilesAtFullSize) {
  TempFolder folder;
  const std::string jpeg = folder.Write("big.jpg", EncodeJpeg(Quadrants(96, 64)));
  // A row is 96 * 3 = 288 bytes, already a multiple of 4, so it needs no padding.
  const std::string bmp = folder.Write(
      "big.bmp", MakeBmp({.width = 96,
                          .height = 2,
                          .bits = 24,
                          .pixels = PackRows({std::string(288, '\0'), std::string(288, '\0')})}));
  struct Case {
    std::string path;
    int box_width, box_height, width, height;
  };
  // For the 24 x 16 box the JPEG is reduced by 4, as a reduction by 8 would give 12 x 8. One more
  // column of box halves it instead. The BMP ignores its small box.
  const Case cases[] = {
      {.path = jpeg, .box_width = 24, .box_height = 16, .width = 24, .height = 16},
      {.path = jpeg, .box_width = 25, .box_height = 16, .width = 48, .height = 32},
      {.path = jpeg, .box_width = 200, .box_height = 200, .width = 96, .height = 64},
      {.path = bmp, .box_width = 10, .box_height = 1, .width = 96, .height = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " in " + std::to_string(c.box_width) + " x " +
                 std::to_string(c.box_height));
    Bitmap bitmap(5, 5);
    const PictureSize full = LoadPreviewBitmap(c.path, c.box_width, c.box_height, bitmap);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
    // The full size is reported whatever the decoded scale, for the preview geometry.
    EXPECT_EQ(full.width, 96);
    EXPECT_EQ(full.height, c.path == bmp ? 2 : 64);
  }
  // A reduced decode still shows the picture: the top-left quadrant keeps its colour.
  Bitmap small;
  LoadPreviewBitmap(jpeg, 24, 16, small);
  // At a quarter of the size, pixel (2, 2) stands for source pixels 8 to 11, well inside the 48 x
  // 32 quadrant of 0xC02010. Index 2 is the red byte.
  EXPECT_NEAR(small.Pixel(2, 2)[2], 0xC0, 2);
}

}  // namespace
}  // namespace duovex::test
