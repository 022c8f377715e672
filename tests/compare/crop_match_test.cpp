// The crop pass on fingerprints of generated pictures: a picture and its crops of 3 to 10 % on
// one or more sides (mirrored or turned too) are paired only with tolerant matching on, each
// with the crop tolerance; pictures that only share a part or a layout with it stay apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/crop_search.h"
#include "core/bitmap.h"
#include "core/tolerance.h"
#include "image/fingerprint.h"
#include "image/tolerant_record.h"
#include "tests/compare/compare_fixtures.h"
#include "tests/compare/picture_turns.h"

namespace duovex {
namespace {

using test::Byte;
using test::Mirrored;
using test::Turned;

// Fine grain fixed by the pixel's place, so that no edge is one colour to border cutting.
int Grain(int x, int y) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h % 41) - 20;
}

// A scene with detail at several places: a sky fading down, a sun, a hill, a house and a tree,
// none of it symmetric. `other` moves everything: the same colours and layout, another picture.
Bitmap Scene(int width, int height, bool other) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) / width;
      const double v = (y + 0.5) / height;
      const double shift = other ? 0.3 : 0.0;
      const double su = u - 0.22 - shift;
      const double sv = v - 0.2;
      std::uint8_t* p = bitmap.Pixel(x, y);
      double b = 230 - 90 * v;
      double g = 175 - 50 * v;
      double r = 110 + 70 * v;
      if (su * su + sv * sv < 0.008) {
        b = 60, g = 220, r = 250;
      } else if (v > 0.72 - 0.3 * std::fabs(u - 0.65 + shift)) {
        b = 40 + 40 * v, g = 120 - 50 * u, r = 60 + 30 * u;
      }
      const double hu = u - (other ? 0.15 : 0.55);
      if (hu > 0 && hu < 0.18 && v > 0.5 && v < 0.75) b = 50, g = 70, r = 190;
      const double tu = u - (other ? 0.8 : 0.12);
      if (tu * tu * 9 + (v - 0.62) * (v - 0.62) < 0.012) b = 30, g = 140, r = 40;
      const int grain = Grain(x, y);
      p[0] = Byte(b + grain);
      p[1] = Byte(g + grain);
      p[2] = Byte(r + grain);
    }
  }
  return bitmap;
}

Bitmap Original() { return Scene(480, 360, false); }

// The part of source left after cutting the given shares of each side.
Bitmap Cropped(const Bitmap& source, double top, double bottom, double left, double right) {
  const auto x0 = static_cast<int>(std::lround(source.Width() * left));
  const auto y0 = static_cast<int>(std::lround(source.Height() * top));
  const int width = source.Width() - x0 - static_cast<int>(std::lround(source.Width() * right));
  const int height = source.Height() - y0 - static_cast<int>(std::lround(source.Height() * bottom));
  Bitmap out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = source.Pixel(x0 + x, y0 + y);
      out.SetPixel(x, y, p[0], p[1], p[2]);
    }
  }
  return out;
}

Bitmap Flat(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  Bitmap out(480, 360);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, blue, green, red);
  }
  return out;
}

RecordPtr Fingerprint(Bitmap bitmap, std::int32_t file_size) {
  FingerprintRecord record;
  // As the loading phase makes the tolerant pass's records: borders cut on every side.
  EXPECT_TRUE(ComputeTolerantRecord(bitmap, record));
  record.FileSize = file_size;
  return std::make_shared<CompactRecord>(record);
}

struct CropCase {
  const char* name;
  std::function<Bitmap()> make;
  // Expected with tolerant matching on: paired with the original, with these tolerances at
  // least; false for a picture that must stay apart from it.
  bool paired = true;
  std::uint8_t tolerance = kToleranceCrop;
};

const std::vector<CropCase>& CropCases() {
  static const std::vector<CropCase> cases = {
      {.name = "ThreePercentEachSide",
       .make = [] { return Cropped(Original(), 0.03, 0.03, 0.03, 0.03); },
       .tolerance = 0},  // the tolerant test may already see so small a cut
      {.name = "SixPercentEachSide",
       .make = [] { return Cropped(Original(), 0.06, 0.06, 0.06, 0.06); }},
      {.name = "TenPercentEachSide",
       .make = [] { return Cropped(Original(), 0.1, 0.1, 0.1, 0.1); }},
      {.name = "TenPercentLeftOnly", .make = [] { return Cropped(Original(), 0, 0, 0.1, 0); }},
      {.name = "SixTopThreeRight", .make = [] { return Cropped(Original(), 0.06, 0, 0, 0.03); }},
      {.name = "EightBottomFourLeft", .make = [] { return Cropped(Original(), 0, 0.08, 0.04, 0); }},
      {.name = "SixPercentMirrored",
       .make = [] { return Mirrored(Cropped(Original(), 0.06, 0.06, 0.06, 0.06)); },
       .tolerance = kToleranceCrop | kToleranceMirror},
      {.name = "SixPercentTurned",
       .make = [] { return Turned(Cropped(Original(), 0.06, 0.06, 0.06, 0.06)); },
       .tolerance = kToleranceCrop | kToleranceRotation},
      // Hard negatives: twice as much of each side cut as a crop may take (at one and a half
      // times it a window of the most a crop takes still lies close enough), a quarter of one
      // side, a half, another picture of
      // the same colours and layout, its crop, and a flat picture of the scene's colours.
      {.name = "TwentyPercentEachSide",
       .make = [] { return Cropped(Original(), 0.2, 0.2, 0.2, 0.2); },
       .paired = false},
      {.name = "QuarterCutFromTheLeft",
       .make = [] { return Cropped(Original(), 0, 0, 0.25, 0); },
       .paired = false},
      {.name = "RightHalf",
       .make = [] { return Cropped(Original(), 0, 0, 0.5, 0); },
       .paired = false},
      {.name = "OtherSceneSameLayout",
       .make = [] { return Scene(480, 360, true); },
       .paired = false},
      {.name = "OtherSceneCropped",
       .make = [] { return Cropped(Scene(480, 360, true), 0.06, 0.06, 0.06, 0.06); },
       .paired = false},
      {.name = "FlatPicture", .make = [] { return Flat(180, 160, 140); }, .paired = false},
  };
  return cases;
}

class CropVariant : public ::testing::TestWithParam<CropCase> {};

std::vector<PairEntry> Search(const CropCase& row, bool tolerant) {
  test::CompareRun run;
  run.settings.TolerantMatching = tolerant;
  run.settings.TolerantCrops = true;
  run.Add(Fingerprint(Original(), 50000), kTagNew);
  run.Add(Fingerprint(row.make(), 41000), kTagNew);
  FindSimilarPairs(run.status, run.sets, run.settings, 1);
  return run.sets.pairs;
}

TEST_P(CropVariant, PairedOnlyWithTheOptionAndSaysWhy) {
  const CropCase& row = GetParam();
  const std::vector<PairEntry> plain = Search(row, false);
  const std::vector<PairEntry> pairs = Search(row, true);
  if (!row.paired) {
    EXPECT_TRUE(pairs.empty()) << ToleranceText(pairs.empty() ? 0 : pairs[0].tolerance);
    return;
  }
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(std::min(pairs[0].first, pairs[0].second), 0);
  EXPECT_EQ(std::max(pairs[0].first, pairs[0].second), 1);
  EXPECT_EQ(pairs[0].tolerance & row.tolerance, row.tolerance) << ToleranceText(pairs[0].tolerance);
  if (row.tolerance != 0) {
    EXPECT_TRUE(plain.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, CropVariant, ::testing::ValuesIn(CropCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CropSearchTest, TheTestOfOnePairAgreesWithThePass) {
  test::CompareRun run;
  run.settings.TolerantMatching = true;
  run.settings.TolerantCrops = true;
  run.Add(Fingerprint(Original(), 50000), kTagNew);
  run.Add(Fingerprint(Cropped(Original(), 0.1, 0.1, 0.1, 0.1), 41000), kTagNew);
  run.Add(Fingerprint(Scene(480, 360, true), 52000), kTagNew);
  FindSimilarPairs(run.status, run.sets, run.settings, 2);
  ASSERT_EQ(run.sets.pairs.size(), 1u);
  EXPECT_EQ(run.sets.pairs[0].tolerance, TestCropPair(run.sets, run.settings, 0, 1) & 0xFF);
  EXPECT_EQ(TestCropPair(run.sets, run.settings, 0, 2), 0u);
  EXPECT_EQ(TestCropPair(run.sets, run.settings, 1, 2), 0u);
}

TEST(CropSearchTest, TwoScannedFilesNeverPair) {
  test::CompareRun run;
  run.settings.TolerantMatching = true;
  run.settings.TolerantCrops = true;
  run.Add(Fingerprint(Original(), 50000), kTagScanned);
  run.Add(Fingerprint(Cropped(Original(), 0.1, 0.1, 0.1, 0.1), 41000), kTagScanned);
  FindSimilarPairs(run.status, run.sets, run.settings, 1);
  EXPECT_TRUE(run.sets.pairs.empty());
}

TEST(CropSearchTest, TheCropIsNamedAfterTheOtherTolerances) {
  EXPECT_EQ(ToleranceText(kToleranceCrop), "crop");
  EXPECT_EQ(ToleranceText(kToleranceCrop | kToleranceMirror), "mirror, crop");
}

}  // namespace
}  // namespace duovex
