// The loader with the extra formats: which extensions they add, that nothing changes without
// them, and that a lossless file of the same pixels as a 24-bit BMP gives the BMP's fingerprint
// to the last field.

#include <gtest/gtest.h>

#include <cstring>

#include "image/fingerprint.h"
#include "image/image_kind.h"
#include "image/image_loader.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

TEST(ExtraFormatKinds, ExtensionsCountOnlyWithTheOption) {
  struct Case {
    const char* path;
    ImageKind with_option;
  };
  const Case cases[] = {
      {.path = "a.png", .with_option = ImageKind::kPng},
      {.path = "a.PnG", .with_option = ImageKind::kPng},
      {.path = "a.webp", .with_option = ImageKind::kWebp},
      {.path = "a.tif", .with_option = ImageKind::kTiff},
      {.path = "a.TIFF", .with_option = ImageKind::kTiff},
      {.path = "a.heic", .with_option = ImageKind::kHeif},
      {.path = "a.heif", .with_option = ImageKind::kHeif},
      {.path = "a.Avif", .with_option = ImageKind::kHeif},
      {.path = "a.jxl", .with_option = ImageKind::kJxl},
      {.path = "a.tiff.jpg", .with_option = ImageKind::kJpeg},
      {.path = "a.pngx", .with_option = ImageKind::kNone},
      {.path = "/x.png/a", .with_option = ImageKind::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageKindOf(c.path, true), c.with_option) << c.path;
    // kJpeg is the only kind in the table that does not need the option, so each other row must
    // give kNone without it.
    const bool standard = c.with_option == ImageKind::kJpeg;
    EXPECT_EQ(ImageKindOf(c.path, false), standard ? ImageKind::kJpeg : ImageKind::kNone) << c.path;
  }
}

TEST(ExtraFormatLoader, WithoutTheOptionAPngStaysAnEmptyBitmap) {
  TempFolder folder;
  const std::string path = folder.Write("a.png", PngOf(FlatPicture(12, 12, 0x102030)));
  Bitmap bitmap;
  LoadImageAsBitmap(path, bitmap);
  EXPECT_TRUE(bitmap.Empty());
  LoadImageAsBitmap(path, bitmap, true);
  EXPECT_EQ(RgbPixels(bitmap), RgbPixels(FlatPicture(12, 12, 0x102030)));
}

FingerprintRecord FingerprintOf(const std::string& path, bool cut_fields) {
  Bitmap bitmap;
  LoadImageAsBitmap(path, bitmap, true);
  FingerprintRecord record;
  // EXPECT rather than ASSERT, because ASSERT works only in a function that returns void; after a
  // failure the record is still returned and compared.
  EXPECT_TRUE(ComputeFingerprint(bitmap, cut_fields, record)) << path;
  return record;
}

// A picture with a uniform border (so cutting has work) and a varied inside.
Bitmap FramedPattern(int width, int height) {
  Bitmap picture = FlatPicture(width, height, 0x20A040);
  // The margins differ on every side (5 rows above, 3 below, 4 columns left, 6 right), so mixed-up
  // sides would show. Inside, values may pass 255 and wrap in the casts: x = 46, y = 37 gives 451,
  // stored as 195.
  for (int y = 5; y < height - 3; ++y) {
    for (int x = 4; x < width - 6; ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 9 + y),
                       static_cast<std::uint8_t>(y * 13), static_cast<std::uint8_t>(200 - x * 2));
    }
  }
  return picture;
}

std::string Bmp24Of(const Bitmap& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.Height(); ++y) {
    // The length is passed because pixel bytes may be zero, where a string built from the pointer
    // alone would end.
    rows.emplace_back(reinterpret_cast<const char*>(picture.Row(y)), picture.RowBytes());
  }
  return MakeBmp(
      {.width = picture.Width(), .height = picture.Height(), .bits = 24, .pixels = PackRows(rows)});
}

TEST(ExtraFormatLoader, LosslessFilesGiveTheFingerprintOfTheSameBmp) {
  // A row of 53 pixels takes 159 bytes, which BMP pads to 160, so padding read as pixels would
  // show.
  const Bitmap picture = FramedPattern(53, 41);
  TempFolder folder;
  const std::string bmp = folder.Write("same.bmp", Bmp24Of(picture));
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"same.png", PngOf(picture)},
      {"same.webp", WebpOf(picture)},
      {"same.tif", TiffOf(picture)},
      {"same.jxl", JxlOf(picture)},
  };
  for (const bool cut_fields : {false, true}) {
    const FingerprintRecord expected = FingerprintOf(bmp, cut_fields);
    for (const auto& file : files) {
      SCOPED_TRACE(std::string(file.name) + (cut_fields ? ", cutting" : ""));
      const FingerprintRecord got = FingerprintOf(folder.Write(file.name, file.bytes), cut_fields);
      // Compares every byte of the record, which works across formats because ComputeFingerprint
      // is given a bitmap and no file size. The fields below are compared again to show what
      // differs.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
      EXPECT_EQ(got.Cells, expected.Cells);
      EXPECT_EQ(got.MeanBlue, expected.MeanBlue);
      EXPECT_EQ(got.CropLeft, expected.CropLeft);
    }
  }
}

}  // namespace
}  // namespace duovex::test
