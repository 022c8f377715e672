// The fingerprint taken from decoded rows against the whole-bitmap reference (LoadImageAsBitmap
// and ComputeFingerprint): every byte of the record, over sizes with uneven cells, sides below
// the grid, the border cut's shrink on and off, and the JPEG layouts libjpeg decodes
// differently.

#include "image/fingerprint_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "image/fingerprint.h"
#include "image/fingerprint_file.h"
#include "image/image_loader.h"
#include "image/jpeg_decoder.h"
#include "image/pixel_budget.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

using test::RecordBytes;

struct Size {
  int width;
  int height;
};

// A noisy gradient inside flat margins of different widths (slightly noisy themselves, so the
// border scans have a spread to track), the margins a tenth of each side or less.
Bitmap BorderedPicture(Size size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(0, 60);
  std::uniform_int_distribution<int> margin_noise(0, 4);
  const int top = size.height / 10;
  const int bottom = size.height - size.height / 14;
  const int left = size.width / 12;
  const int right = size.width - size.width / 9;
  Bitmap picture(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      if (y < top || y >= bottom || x < left || x >= right) {
        const int grey = 20 + margin_noise(random);
        picture.SetPixel(x, y, grey, grey, grey);
      } else {
        const int n = noise(random);
        picture.SetPixel(x, y, (x * 191 / size.width + n) % 256, (y * 173 / size.height + n) % 256,
                         ((x + y) * 97 / (size.width + size.height) + 2 * n) % 256);
      }
    }
  }
  return picture;
}

// Feeds a bitmap row by row, as a decoder would.
bool FingerprintOfRows(const Bitmap& picture, bool cut_fields, Bitmap& scratch,
                       FingerprintRecord& record) {
  FingerprintRows rows(cut_fields, scratch);
  rows.Begin(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    std::copy_n(picture.Row(y), picture.RowBytes(), rows.RowBuffer(y));
    rows.EndRow(y);
  }
  return rows.Finish(record);
}

constexpr Size kSizes[] = {
    {1, 1},     {9, 40},    {40, 9},    {10, 10},   {15, 13},    {33, 32},
    {37, 23},   {199, 260}, {200, 200}, {200, 517}, {201, 201},  {202, 999},
    {999, 202}, {640, 427}, {1000, 13}, {13, 1000}, {1283, 211},
};

// Exact pixels, no codec: the row sums and the row-built shrink against the whole bitmap,
// one scratch bitmap reused through the table as a worker reuses it.
TEST(FingerprintRows, GivesTheWholeBitmapsRecordForEverySize) {
  for (const bool cut_fields : {false, true}) {
    Bitmap scratch;
    for (const Size size : kSizes) {
      const std::uint32_t seed = 7 + size.width * 31 + size.height;
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                   (cut_fields ? " cutting" : " plain") + ", seed " + std::to_string(seed));
      const Bitmap picture = BorderedPicture(size, seed);
      Bitmap reference_bitmap = picture;
      FingerprintRecord expected;
      const bool expected_ok = ComputeFingerprint(reference_bitmap, cut_fields, expected);
      FingerprintRecord record;
      ASSERT_EQ(FingerprintOfRows(picture, cut_fields, scratch, record), expected_ok);
      if (expected_ok) {
        EXPECT_EQ(RecordBytes(record), RecordBytes(expected));
        // The margins are found whenever the cut runs, so the cut values are pinned too.
        if (cut_fields && size.width > 32 && size.height > 32) {
          EXPECT_GT(record.CropTop, 0.0f);
        }
      }
    }
  }
}

// Through the JPEG decoder and FingerprintFile: each layout decodes its rows by another route
// in libjpeg (grey, CMYK converted here, progressive with the whole coefficient buffer held,
// 2 x 2 sampling upsampled across rows).
TEST(FingerprintRows, JpegFilesGiveTheBitmapPathsRecords) {
  struct Layout {
    const char* name;
    test::JpegOptions options;
  };
  const Layout layouts[] = {
      {.name = "colour", .options = {.quality = 90}},
      {.name = "grey", .options = {.quality = 90, .grayscale = true}},
      {.name = "progressive", .options = {.quality = 85, .progressive = true}},
      {.name = "2 x 2 sampling", .options = {.quality = 80, .luma_sampling = 2}},
      {.name = "cmyk", .options = {.quality = 90, .cmyk = true}},
  };
  const Size sizes[] = {{1, 1}, {9, 40}, {15, 13}, {37, 23}, {200, 517}, {202, 999}, {641, 427}};
  test::TempFolder folder;
  for (const Layout& layout : layouts) {
    for (const Size size : sizes) {
      const std::uint32_t seed = 11 + size.width * 7 + size.height;
      const std::string name = std::string(layout.name) + " " + std::to_string(size.width) + "x" +
                               std::to_string(size.height);
      SCOPED_TRACE(name + ", seed " + std::to_string(seed));
      const Bitmap picture = BorderedPicture(size, seed);
      test::JpegOptions options = layout.options;
      if (options.cmyk) {
        for (int y = 0; y < size.height; ++y) {
          for (int x = 0; x < size.width; ++x) {
            const std::uint8_t* p = picture.Pixel(x, y);
            options.cmyk_pixels.insert(options.cmyk_pixels.end(), {p[0], p[1], p[2], p[0]});
          }
        }
      }
      const std::string path = folder.Write(name + ".jpg", test::EncodeJpeg(picture, options));
      for (const bool cut_fields : {false, true}) {
        SCOPED_TRACE(cut_fields ? "cutting" : "plain");
        Bitmap bitmap;
        LoadImageAsBitmap(path, bitmap);
        FingerprintRecord expected;
        const bool expected_ok = ComputeFingerprint(bitmap, cut_fields, expected);
        const FingerprintOutcome outcome = FingerprintFile(path, {.cut_fields = cut_fields});
        ASSERT_EQ(outcome.ok(), expected_ok);
        if (!expected_ok) {
          EXPECT_EQ(outcome.refusal().kind, RefusalKind::kTooSmall);
          continue;
        }
        expected.FileSize = outcome.record().FileSize;
        EXPECT_EQ(RecordBytes(outcome.record()), RecordBytes(expected));
      }
    }
  }
}

// A streamed picture holds a row (and the 200 x 200 shrink) of the pixel budget, plus what
// libjpeg keeps of a progressive picture; a picture cut at full size holds all of it.
TEST(FingerprintRows, ReservesWhatTheRowsNeed) {
  struct Case {
    const char* name;
    Size size;
    bool progressive = false;
    bool cut_fields = false;
    std::int64_t reserved;
  };
  constexpr std::int64_t kShrunk = 200 * 200 * 3;
  const Case cases[] = {
      {.name = "grid", .size = {640, 480}, .reserved = 640 * 3},
      {.name = "grid, progressive",
       .size = {640, 480},
       .progressive = true,
       .reserved = 640 * 480 * 3 + 640 * 3},
      {.name = "shrunk", .size = {640, 480}, .cut_fields = true, .reserved = 640 * 3 + kShrunk},
      {.name = "whole", .size = {150, 480}, .cut_fields = true, .reserved = 150 * 480 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file =
        test::EncodeJpeg(BorderedPicture(c.size, 3), {.quality = 75, .progressive = c.progressive});
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    PixelBudget budget(std::int64_t{1} << 30);
    PixelReservation reservation(budget);
    Bitmap scratch;
    FingerprintRows rows(c.cut_fields, scratch);
    DecodeJpegRows(bytes, "a.jpg", rows, {.reservation = &reservation});
    EXPECT_EQ(reservation.held(), c.reserved);
    EXPECT_EQ(budget.used(), c.reserved);
  }
}

}  // namespace
}  // namespace duovex
