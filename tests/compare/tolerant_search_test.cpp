// Tolerant matching on fingerprints of generated pictures: a picture and its bordered,
// brightened, darkened, mirrored, turned and EXIF-turned variants are paired with it only with
// the option on, each with the tolerance that explains it; distinct pictures of the same
// layout stay apart; the grid transforms behave as the pictures do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/candidate_search.h"
#include "compare/grid_transform.h"
#include "compare/mean_index.h"
#include "compare/tolerant_print.h"
#include "compare/tolerant_search.h"
#include "core/bitmap.h"
#include "core/tolerance.h"
#include "image/fingerprint.h"
#include "tests/compare/compare_fixtures.h"
#include "tests/compare/picture_turns.h"

namespace duovex {
namespace {

using test::Byte;
using test::Mirrored;
using test::Turned;

using Painter = std::function<void(int x, int y, double u, double v, std::uint8_t* bgr)>;

// Fine grain, fixed by the pixel's place: a photo's edges are never one colour, and border
// cutting must find nothing to cut in the picture itself.
int Grain(int x, int y) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h % 61) - 30;
}

Bitmap Paint(int width, int height, const Painter& paint) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = bitmap.Pixel(x, y);
      paint(x, y, (x + 0.5) / width, (y + 0.5) / height, p);
      const int grain = Grain(x, y);
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>(std::clamp(p[c] + grain, 0, 255));
    }
  }
  return bitmap;
}

// The colours of a landscape point: the sun, the hill or the sky.
void PaintLandscape(double u, double v, bool sun, bool hill, std::uint8_t* p) {
  if (sun) {
    p[0] = 60;
    p[1] = 220;
    p[2] = 250;
  } else if (hill) {
    p[0] = Byte(40 + 30 * v);
    p[1] = Byte(110 - 40 * u);
    p[2] = Byte(50 + 20 * u);
  } else {
    p[0] = Byte(230 - 80 * v);
    p[1] = Byte(170 - 40 * v);
    p[2] = Byte(110 + 60 * v);
  }
}

// A landscape: sky fading down, a sun off to the left, a dark hill rising to the right. No
// symmetry, so every flip and turn gives a different grid.
void Landscape(int, int, double u, double v, std::uint8_t* p) {
  const bool hill = v > 0.75 - 0.35 * u;
  const bool sun = (u - 0.25) * (u - 0.25) + (v - 0.25) * (v - 0.25) < 0.01;
  PaintLandscape(u, v, sun, hill, p);
}

// The same layout and colours with the sun and the hill on other sides: another picture.
void OtherLandscape(int, int, double u, double v, std::uint8_t* p) {
  const bool hill = v > 0.55 + 0.25 * u;
  const bool sun = (u - 0.7) * (u - 0.7) + (v - 0.2) * (v - 0.2) < 0.012;
  PaintLandscape(u, v, sun, hill, p);
}

Bitmap Original() { return Paint(400, 300, Landscape); }

Bitmap Bordered(const Bitmap& source, int margin, std::uint8_t colour) {
  Bitmap out(source.Width() + 2 * margin, source.Height() + 2 * margin);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      const int sx = x - margin;
      const int sy = y - margin;
      const bool inside = sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height();
      for (int c = 0; c < 3; ++c) out.Pixel(x, y)[c] = inside ? source.Pixel(sx, sy)[c] : colour;
    }
  }
  return out;
}

Bitmap Scaled(const Bitmap& source, double gain) {
  Bitmap out = source;
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      for (int c = 0; c < 3; ++c) out.Pixel(x, y)[c] = Byte(source.Pixel(x, y)[c] * gain);
    }
  }
  return out;
}

Bitmap TurnedBack(const Bitmap& source) { return Turned(Turned(Turned(source))); }

RecordPtr Fingerprint(Bitmap bitmap, std::int32_t file_size) {
  FingerprintRecord record;
  // Border-cut records for both searches: what the default search does not pair even so is
  // what the tolerant pass alone must find.
  EXPECT_TRUE(ComputeFingerprint(bitmap, true, record));
  record.FileSize = file_size;
  return std::make_shared<CompactRecord>(record);
}

struct VariantCase {
  const char* name;
  std::function<Bitmap()> make;
  std::uint8_t orientation = 1;  // EXIF orientation of the variant
  std::uint8_t tolerance = 0;    // expected; 0: not paired in either mode
};

const std::vector<VariantCase>& VariantCases() {
  static const std::vector<VariantCase> cases = {
      {.name = "WhiteBorder",
       .make = [] { return Bordered(Original(), 30, 255); },
       .tolerance = kToleranceBorder},
      {.name = "BlackBorder",
       .make = [] { return Bordered(Original(), 45, 0); },
       .tolerance = kToleranceBorder},
      {.name = "Brighter",
       .make = [] { return Scaled(Original(), 1.08); },
       .tolerance = kToleranceBrightness},
      {.name = "Darker",
       .make = [] { return Scaled(Original(), 0.9); },
       .tolerance = kToleranceBrightness},
      {.name = "Mirrored",
       .make = [] { return Mirrored(Original()); },
       .tolerance = kToleranceMirror},
      {.name = "TurnedClockwise",
       .make = [] { return Turned(Original()); },
       .tolerance = kToleranceRotation},
      {.name = "TurnedAnticlockwise",
       .make = [] { return TurnedBack(Original()); },
       .tolerance = kToleranceRotation},
      // A camera's pixels, stored a quarter turn anticlockwise, with orientation 6 to turn
      // them back for display.
      {.name = "ExifOrientation",
       .make = [] { return TurnedBack(Original()); },
       .orientation = 6,
       .tolerance = kToleranceOrientation},
      {.name = "OtherPictureSameLayout", .make = [] { return Paint(400, 300, OtherLandscape); }},
      {.name = "OtherPictureMirrored",
       .make = [] { return Mirrored(Paint(400, 300, OtherLandscape)); }},
  };
  return cases;
}

class TolerantVariant : public ::testing::TestWithParam<VariantCase> {};

std::vector<PairEntry> Search(const VariantCase& row, bool tolerant) {
  test::CompareRun run;
  run.settings.TolerantMatching = tolerant;
  run.Add(Fingerprint(Original(), 50000), kTagNew);
  run.Add(Fingerprint(row.make(), 61000), kTagNew);
  run.sets.orientations = {1, row.orientation};
  FindSimilarPairs(run.status, run.sets, run.settings, 1);
  return run.sets.pairs;
}

TEST_P(TolerantVariant, PairedOnlyWithTheOptionAndSaysWhy) {
  const VariantCase& row = GetParam();
  EXPECT_TRUE(Search(row, false).empty());
  const std::vector<PairEntry> pairs = Search(row, true);
  if (row.tolerance == 0) {
    EXPECT_TRUE(pairs.empty());
    return;
  }
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(std::min(pairs[0].first, pairs[0].second), 0);
  EXPECT_EQ(std::max(pairs[0].first, pairs[0].second), 1);
  EXPECT_EQ(pairs[0].tolerance, row.tolerance) << ToleranceText(pairs[0].tolerance);
}

INSTANTIATE_TEST_SUITE_P(Generated, TolerantVariant, ::testing::ValuesIn(VariantCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TolerantSearchTest, KeepsTheDefaultPairsFirstAndAddsEachPairOnce) {
  test::CompareRun run;
  run.settings.TolerantMatching = true;
  run.Add(Fingerprint(Original(), 50000), kTagNew);
  run.Add(Fingerprint(Original(), 50000), kTagNew);  // a copy: the default test finds it
  run.Add(Fingerprint(Mirrored(Original()), 52000), kTagNew);
  FindSimilarPairs(run.status, run.sets, run.settings, 2);
  ASSERT_EQ(run.sets.pairs.size(), 3u);
  EXPECT_EQ(run.sets.pairs[0].tolerance, 0);
  EXPECT_EQ(run.sets.pairs[1].tolerance, kToleranceMirror);
  EXPECT_EQ(run.sets.pairs[2].tolerance, kToleranceMirror);
}

TEST(TolerantSearchTest, TwoScannedFilesNeverPair) {
  test::CompareRun run;
  run.settings.TolerantMatching = true;
  run.Add(Fingerprint(Original(), 50000), kTagScanned);
  run.Add(Fingerprint(Mirrored(Original()), 52000), kTagScanned);
  FindSimilarPairs(run.status, run.sets, run.settings, 1);
  EXPECT_TRUE(run.sets.pairs.empty());
}

TEST(GridTransformTest, TurningTheGridIsTurningThePicture) {
  const CompactRecord original = *Fingerprint(Original(), 1);
  const struct {
    const char* name;
    Bitmap picture;
    GridTransform transform;
  } cases[] = {
      {"mirror", Mirrored(Original()), GridTransform::kMirror},
      {"clockwise", Turned(Original()), GridTransform::kRotate90},
      {"anticlockwise", TurnedBack(Original()), GridTransform::kRotate270},
      {"half turn", Turned(Turned(Original())), GridTransform::kRotate180},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const CompactRecord turned = *Fingerprint(row.picture, 1);
    const NormalGrid expected = RawGridOf(turned, FactsOf(turned, 1), GridTransform::kIdentity);
    const NormalGrid got = RawGridOf(original, FactsOf(original, 1), row.transform);
    // Band edges round the other way on a reversed side; a cell differs by a unit or two.
    std::int64_t distance = DistanceWithin(expected, got, INT64_MAX);
    EXPECT_LE(distance, 150);
  }
}

TEST(GridTransformTest, OrientationsComposeAsTheGroupDoes) {
  for (const GridTransform t : kGridTransforms) {
    // Four quarter turns, or two flips of one kind, are no change.
    GridTransform four = t;
    for (int k = 0; k < 3; ++k) four = Compose(four, GridTransform::kRotate90);
    EXPECT_EQ(Compose(four, GridTransform::kRotate90), Compose(t, GridTransform::kIdentity));
    EXPECT_EQ(Compose(Compose(t, GridTransform::kMirror), GridTransform::kMirror), t);
    EXPECT_EQ(SwapsSides(Compose(t, GridTransform::kRotate90)), !SwapsSides(t));
  }
  EXPECT_EQ(Compose(GridTransform::kRotate90, GridTransform::kRotate90), GridTransform::kRotate180);
  EXPECT_EQ(Compose(GridTransform::kMirror, GridTransform::kFlipVertical),
            GridTransform::kRotate180);
  // Orientation 6 turns the stored pixels clockwise, 8 anticlockwise, and they undo each other.
  EXPECT_EQ(TransformOfOrientation(6), GridTransform::kRotate90);
  EXPECT_EQ(Compose(TransformOfOrientation(6), TransformOfOrientation(8)),
            GridTransform::kIdentity);
  for (const int strange : {0, 9, 255})
    EXPECT_EQ(TransformOfOrientation(strange), GridTransform::kIdentity);
}

TEST(TolerantPrintTest, BrightnessAndContrastLeaveTheNormalGridAlone) {
  const CompactRecord original = *Fingerprint(Original(), 1);
  const CompactRecord darker = *Fingerprint(Scaled(Original(), 0.92), 1);
  const TolerantView fo = FactsOf(original, 1);
  const TolerantView fd = FactsOf(darker, 1);
  EXPECT_GT(DistanceWithin(RawGridOf(original, fo, {}), RawGridOf(darker, fd, {}), INT64_MAX),
            1300);
  EXPECT_LT(DistanceWithin(NormalGridOf(original, fo), NormalGridOf(darker, fd), INT64_MAX), 600);
  EXPECT_LE(PackedMeanDistance(fo.features, fd.features), 3);
  // A quarter turn keeps the features and swaps the proportions.
  const TolerantView turned = FactsOf(*Fingerprint(Turned(Original()), 1), 1);
  EXPECT_LE(PackedMeanDistance(fo.features, turned.features), 3);
  EXPECT_NEAR(turned.ratio, 1 / fo.ratio, 0.01);
}

}  // namespace
}  // namespace duovex
