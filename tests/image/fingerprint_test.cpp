/*
 * Checks that ComputeFingerprint reduces a bitmap to a ten by ten grid of mean colours plus three
 * overall means, refuses bitmaps that are too small, and fills the crop fields when it cuts
 * borders. Small pictures with hand-computed results pin the band limits and the rounding, and a
 * slow reference version then covers random pictures. Cutting changes the bitmap in place while
 * the record keeps the original size, so the cutting tests look at both.
 */
#include "image/fingerprint.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "tests/image/painted_bitmap.h"
#include "tests/image/record_bytes.h"

namespace duovex {
namespace {

using test::Colour;

using test::RecordBytes;

// Comparing bit patterns demands the exact float, and would even tell 0.0f from -0.0f, which ==
// treats as equal.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Fingerprints `bitmap` (which cutting may change); a missing record fails the test.
FingerprintRecord Fingerprinted(Bitmap& bitmap, bool cut_fields) {
  FingerprintRecord record;
  // The ASSERT macros return without a value and so do not compile in a function that returns a
  // record; after a failure here the caller simply goes on.
  EXPECT_TRUE(ComputeFingerprint(bitmap, cut_fields, record));
  return record;
}

// The crop values written when cutting ran and cut nothing (or failed).
void ExpectNothingCut(const FingerprintRecord& record) {
  // The edges are fractions of the picture, so 0 to 1 on both axes keeps all of it. A run without
  // cutting differs: there the state and all four edges are 0.
  EXPECT_EQ(record.CropState, kCropStateDone);
  EXPECT_EQ(record.CropTop, 0.0f);
  EXPECT_EQ(record.CropBottom, 1.0f);
  EXPECT_EQ(record.CropLeft, 0.0f);
  EXPECT_EQ(record.CropRight, 1.0f);
}

// Gives a record full of unlikely values, such as negative cells, so that a field nobody wrote
// stands out. Two calls give equal records, so a test can compare against a second call.
FingerprintRecord Scribbled() {
  FingerprintRecord record;
  record.Height = 1234;
  record.Cells.fill(-5);
  record.MeanRed = 999;
  record.FileSize = 77;
  record.CropTop = 0.5f;
  record.CropState = 9;
  record.Reserved = {1, 2, 3};
  return record;
}

// The plain definition: every pixel looked up in its bands, quotients rounded in extended
// precision with the default round-half-to-even mode.
FingerprintRecord PlainFingerprint(const Bitmap& bitmap) {
  // Gives each pixel index its band. Band k ends before the rounded size / 10 * (k + 1): for size
  // 15 the limits 1.5, 3, 4.5 and 6 become 2, 3, 4 and 6, so pixels 0 and 1 are band 0, 2 is band
  // 1, 3 is band 2, and 4 and 5 are band 3. A size below 10 would leave a band empty, and its mean
  // would divide by zero.
  const auto bands = [](int size) {
    std::vector<int> band(static_cast<std::size_t>(size));
    for (int index = 0, k = 0; index < size; ++index) {
      while (k < 9 && index >= std::nearbyintl(static_cast<long double>(size) / 10 * (k + 1))) ++k;
      band[index] = k;
    }
    return band;
  };
  const std::vector<int> column_band = bands(bitmap.Width());
  const std::vector<int> row_band = bands(bitmap.Height());
  std::int64_t sums[10][10][3] = {};
  std::int64_t counts[10][10] = {};
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const int i = column_band[x];
      const int j = row_band[y];
      ++counts[i][j];
      for (int c = 0; c < 3; ++c) sums[i][j][c] += bitmap.Pixel(x, y)[c];
    }
  }
  FingerprintRecord record;
  record.Height = bitmap.Height();
  record.Width = bitmap.Width();
  std::int64_t totals[3] = {};
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      for (int c = 0; c < 3; ++c) {
        const auto mean = static_cast<std::int32_t>(
            std::nearbyintl(static_cast<long double>(sums[i][j][c]) / counts[i][j]));
        record.Cell(i, j, c) = mean;
        // The totals add the rounded cell means, not the raw sums, so the overall means are
        // rounded twice and cells of different sizes count alike.
        totals[c] += mean;
      }
    }
  }
  record.MeanBlue = static_cast<std::int32_t>(std::nearbyintl(totals[0] / 100.0L));
  record.MeanGreen = static_cast<std::int32_t>(std::nearbyintl(totals[1] / 100.0L));
  record.MeanRed = static_cast<std::int32_t>(std::nearbyintl(totals[2] / 100.0L));
  // Crop fields, file size and reserved bytes keep their defaults, which the whole-record
  // comparison expects of a run without cutting.
  return record;
}

// One short side is enough for a refusal, and asking for a cut must not change that. Both the
// record and the bitmap are compared with their state before the call.
TEST(ComputeFingerprint, RefusesASideBelow10AndTouchesNothing) {
  struct Case {
    int width;
    int height;
  };
  const Case cases[] = {{.width = 9, .height = 500},
                        {.width = 500, .height = 9},
                        {.width = 9, .height = 9},
                        {.width = 10, .height = 9},
                        {.width = 0, .height = 0}};
  for (const Case& c : cases) {
    for (const bool cut_fields : {false, true}) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                   (cut_fields ? ", cutting" : ""));
      const Bitmap original = test::Painted(c.width, c.height, test::kBlack);
      Bitmap bitmap = original;
      FingerprintRecord record = Scribbled();
      EXPECT_FALSE(ComputeFingerprint(bitmap, cut_fields, record));
      EXPECT_EQ(RecordBytes(record), RecordBytes(Scribbled()));
      EXPECT_TRUE(test::SamePixels(bitmap, original));
    }
  }
}

// With one pixel per cell nothing is averaged, so the cell order (column first) and the channel
// order show directly: pixel (1, 0) has blue 10, while pixel (0, 1) has blue 1.
TEST(ComputeFingerprint, TenByTenCellsAreThePixels) {
  Bitmap bitmap(10, 10);
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) {
      const int n = x * 10 + y;
      bitmap.SetPixel(x, y, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n + 1),
                      static_cast<std::uint8_t>(255 - n));
    }
  }
  FingerprintRecord record = Scribbled();
  ASSERT_TRUE(ComputeFingerprint(bitmap, false, record));
  EXPECT_EQ(record.Height, 10);
  EXPECT_EQ(record.Width, 10);
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) {
      EXPECT_EQ(record.Cell(x, y, 0), x * 10 + y);
      EXPECT_EQ(record.Cell(x, y, 1), x * 10 + y + 1);
      EXPECT_EQ(record.Cell(x, y, 2), 255 - (x * 10 + y));
    }
  }
  // Both 49.5 and 50.5 go to the even 50; rounding halves up would give 51 for green.
  EXPECT_EQ(record.MeanBlue, 50);   // 49.5
  EXPECT_EQ(record.MeanGreen, 50);  // 50.5
  EXPECT_EQ(record.MeanRed, 206);   // 205.5
}

TEST(ComputeFingerprint, BandBoundariesRoundHalfToEven) {
  // 15 pixels give bands of 2, 1, 1, 2, 2, 1, 1, 2, 2, 1; line t has blue 16 t.
  const std::array<int, 10> band_means = {8, 32, 48, 72, 104, 128, 144, 168, 200, 224};
  for (const bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "15 high" : "15 wide");
    Bitmap bitmap(rows ? 10 : 15, rows ? 15 : 10);
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        bitmap.SetPixel(x, y, static_cast<std::uint8_t>(16 * (rows ? y : x)), 0, 0);
      }
    }
    const FingerprintRecord record = Fingerprinted(bitmap, false);
    for (int i = 0; i < 10; ++i) {
      for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(record.Cell(i, j, 0), band_means[rows ? j : i]) << i << "," << j;
      }
    }
  }
}

TEST(ComputeFingerprint, CellMeansRoundHalfToEven) {
  struct Case {
    std::vector<std::uint8_t> cell_row;  // the pixels of every cell (one row of them)
    int expected;
  };
  const Case cases[] = {
      {.cell_row = {127, 128}, .expected = 128},
      {.cell_row = {128, 129}, .expected = 128},
      {.cell_row = {2, 3}, .expected = 2},
      {.cell_row = {3, 4}, .expected = 4},
      {.cell_row = {0, 255}, .expected = 128},
      {.cell_row = {254, 255}, .expected = 254},
      {.cell_row = {0, 0, 1}, .expected = 0},
      {.cell_row = {0, 1, 1}, .expected = 1},
      {.cell_row = {255, 255, 254}, .expected = 255},
      {.cell_row = {255}, .expected = 255},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.cell_row.size());
    SCOPED_TRACE(::testing::PrintToString(c.cell_row));
    Bitmap bitmap(10 * n, 10);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10 * n; ++x) {
        const std::uint8_t v = c.cell_row[x % n];
        bitmap.SetPixel(x, y, v, v, v);
      }
    }
    const FingerprintRecord record = Fingerprinted(bitmap, false);
    for (const std::int32_t cell : record.Cells) ASSERT_EQ(cell, c.expected);
    EXPECT_EQ(record.MeanBlue, c.expected);
    EXPECT_EQ(record.MeanGreen, c.expected);
    EXPECT_EQ(record.MeanRed, c.expected);
  }
}

// Neither 37 nor 53 divides by ten, so cells differ in size, yet a flat colour must come through
// unchanged.
TEST(ComputeFingerprint, OneColourFillsEveryCellAndMean) {
  Bitmap bitmap = test::Painted(37, 53, Colour{.blue = 12, .green = 34, .red = 56});
  const FingerprintRecord record = Fingerprinted(bitmap, false);
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      EXPECT_EQ(record.Cell(i, j, 0), 12);
      EXPECT_EQ(record.Cell(i, j, 1), 34);
      EXPECT_EQ(record.Cell(i, j, 2), 56);
    }
  }
  EXPECT_EQ(record.MeanBlue, 12);
  EXPECT_EQ(record.MeanGreen, 34);
  EXPECT_EQ(record.MeanRed, 56);
  EXPECT_EQ(record.Height, 53);
  EXPECT_EQ(record.Width, 37);
}

TEST(ComputeFingerprint, OverallMeansWeighEveryCellTheSame) {
  // 15 wide: column band 0 is two of the fifteen columns, but a tenth of the mean.
  Bitmap bitmap = test::Painted(15, 10, test::kBlack);
  test::Paint(bitmap, Rect{.left = 0, .top = 0, .right = 2, .bottom = 10},
              Colour{.blue = 200, .green = 0, .red = 0});
  const FingerprintRecord record = Fingerprinted(bitmap, false);
  // Ten of the hundred cells hold 200, giving 20; weighing by pixels would give 200 * 2 / 15,
  // about 27.
  EXPECT_EQ(record.MeanBlue, 20);
}

// The seed is fixed and the trace names it with the round, so a failure can be traced to its
// picture. Every sixth round combines small sides with the values 0 and 1.
TEST(ComputeFingerprint, MatchesThePlainPerPixelDefinition) {
  const std::uint32_t seed = 20261214;
  std::mt19937 random(seed);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    // Small sizes make one- and two-pixel cells, where half-way means are common.
    const int limit = round % 2 == 0 ? 30 : 400;
    std::uniform_int_distribution<int> side(10, limit);
    // Few distinct values make exact halves likely in larger cells too.
    std::uniform_int_distribution<int> value(0, round % 3 == 0 ? 1 : 255);
    Bitmap bitmap(side(random), side(random));
    for (int y = 0; y < bitmap.Height(); ++y) {
      std::uint8_t* p = bitmap.Row(y);
      // Ints are drawn and then cast because the standard does not allow uint8_t as the type of
      // this distribution.
      for (std::size_t k = 0; k < bitmap.RowBytes(); ++k)
        p[k] = static_cast<std::uint8_t>(value(random));
    }
    const FingerprintRecord expected = PlainFingerprint(bitmap);
    const FingerprintRecord record = Fingerprinted(bitmap, false);
    ASSERT_EQ(RecordBytes(record), RecordBytes(expected))
        << bitmap.Width() << " x " << bitmap.Height();
  }
}

// The picture has a margin that could be cut, so the unchanged width shows that the flag decides.
// The scribbled crop values, file size and reserved bytes must all be back at 0.
TEST(ComputeFingerprint, WithoutCuttingTheCropFieldsStayCleared) {
  Bitmap bitmap = test::Painted(150, 150, test::kWhite);
  test::Paint(bitmap, Rect{.left = 20, .top = 20, .right = 130, .bottom = 130}, test::kBlack);
  FingerprintRecord record = Scribbled();
  ASSERT_TRUE(ComputeFingerprint(bitmap, false, record));
  EXPECT_EQ(bitmap.Width(), 150);
  EXPECT_EQ(record.CropTop, 0.0f);
  EXPECT_EQ(record.CropBottom, 0.0f);
  EXPECT_EQ(record.CropLeft, 0.0f);
  EXPECT_EQ(record.CropRight, 0.0f);
  EXPECT_EQ(record.CropState, 0);
  EXPECT_EQ(record.FileSize, 0);
  EXPECT_EQ(record.Reserved, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(record.Cell(0, 0, 0), 255);  // the white margin is part of the grid
}

// The record reports the size before the cut, while the grid comes from the 110 x 110 result. Each
// band there is 11 columns wide, so the 44 black columns fill bands 0 to 3 exactly, and 60 red
// cells of 200 give the mean 120.
TEST(ComputeFingerprint, WithCuttingTheGridCoversTheKeptPicture) {
  // White margin of 20; inside it black on the left (columns 20..63), red on the right. The
  // 109 kept columns are stretched to 110, the doubled one lies in the red part.
  Bitmap bitmap = test::Painted(150, 150, test::kWhite);
  test::Paint(bitmap, Rect{.left = 20, .top = 20, .right = 64, .bottom = 130}, test::kBlack);
  test::Paint(bitmap, Rect{.left = 64, .top = 20, .right = 130, .bottom = 130},
              Colour{.blue = 0, .green = 0, .red = 200});
  const FingerprintRecord record = Fingerprinted(bitmap, true);
  EXPECT_EQ(record.Height, 150);
  EXPECT_EQ(record.Width, 150);
  EXPECT_EQ(bitmap.Width(), 110);
  EXPECT_EQ(bitmap.Height(), 110);
  EXPECT_EQ(record.CropState, kCropStateDone);
  EXPECT_EQ(Bits(record.CropTop), Bits(0x1.12e63ap-3f));    // 20/149
  EXPECT_EQ(Bits(record.CropRight), Bits(0x1.bb4672p-1f));  // 129/149
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      EXPECT_EQ(record.Cell(i, j, 0), 0);
      EXPECT_EQ(record.Cell(i, j, 2), i < 4 ? 0 : 200) << i << "," << j;
    }
  }
  EXPECT_EQ(record.MeanRed, 120);
}

// The state and the full-picture edges are expected whether or not the bitmap changes: the third
// case shrinks from 640 to 200 wide, yet its record keeps 640 x 480.
TEST(ComputeFingerprint, WithCuttingEveryOutcomeMarksTheRecord) {
  struct Case {
    std::string name;
    int width;
    int height;
    int width_after;
  };
  const Case cases[] = {
      {.name = "10 x 10, too small to scan", .width = 10, .height = 10, .width_after = 10},
      {.name = "one colour, nothing to cut", .width = 120, .height = 40, .width_after = 120},
      {.name = "one colour, shrunk", .width = 640, .height = 480, .width_after = 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap = test::Painted(c.width, c.height, Colour{.blue = 1, .green = 2, .red = 3});
    FingerprintRecord record = Scribbled();
    ASSERT_TRUE(ComputeFingerprint(bitmap, true, record));
    ExpectNothingCut(record);
    EXPECT_EQ(record.Width, c.width);
    EXPECT_EQ(record.Height, c.height);
    EXPECT_EQ(bitmap.Width(), c.width_after);
    EXPECT_EQ(record.MeanRed, 3);
  }
}

// The first cutter changes the bitmap and writes crop values before it throws. Those values must
// give way to the defaults, but the grid is taken from the 20 x 20 picture left behind, while the
// recorded size stays 50 x 40.
TEST(ComputeFingerprint, AFailedCutFallsBackToTheDefaultsAndTheBitmapAsLeft) {
  struct Case {
    std::string name;
    BorderCutter cutter;
    int expected_blue;  // every cell
  };
  const Case cases[] = {
      {.name = "format error after shrinking",
       .cutter =
           [](Bitmap& bitmap, FingerprintRecord& record) {
             bitmap = test::Painted(20, 20, Colour{.blue = 9, .green = 9, .red = 9});
             record.CropTop = 0.25f;
             record.CropState = 1;
             throw FormatError("cut failed");
           },
       .expected_blue = 9},
      {.name = "out of memory before any change",
       .cutter = [](Bitmap&, FingerprintRecord&) { throw std::bad_alloc(); },
       .expected_blue = 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap = test::Painted(50, 40, Colour{.blue = 200, .green = 0, .red = 0});
    FingerprintRecord record;
    ASSERT_TRUE(ComputeFingerprintWithCutter(bitmap, c.cutter, record));
    EXPECT_EQ(record.Width, 50);
    EXPECT_EQ(record.Height, 40);
    ExpectNothingCut(record);
    for (const int i : {0, 9}) EXPECT_EQ(record.Cell(i, i, 0), c.expected_blue);
    EXPECT_EQ(record.MeanBlue, c.expected_blue);
  }

  Bitmap bitmap = test::Painted(50, 40, test::kWhite);
  FingerprintRecord record;
  // Cancelled must reach the caller; handled like a failed cut, it would let a cancelled run go on
  // and return a fingerprint.
  EXPECT_THROW(ComputeFingerprintWithCutter(
                   bitmap, [](Bitmap&, FingerprintRecord&) { throw Cancelled(); }, record),
               Cancelled);
}

}  // namespace
}  // namespace duovex
