/*
 * Checks how a picture's rating follows from its height, width, file size, path, tag and settings.
 * RatingPower is tested alone first; the RateFile tests then start from effect 5, where both
 * exponents are 1, and vary the extension, the tag, the two direction flags and the effect in
 * turn. Most expected values are worked out here with the same rounding to float between steps and
 * compared exactly, so changing the order of the factors or the points of rounding can fail a test
 * even when the formula stays mathematically equal.
 */
#include "results/rating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/results/results_fixtures.h"

namespace duovex {
namespace {

// Long double throughout, so that the comparison sees the function's result before any rounding to
// float.
struct PowerCase {
  long double base;
  long double exponent;
  long double expected;
};

// Exact equality is meant: exp(2 * log(3)) need not land on 9, while the fractional exponents are
// expected to match exp(exponent * log(base)) to the last bit. A base of 0 needs its own answer
// because its logarithm is minus infinity.
TEST(RatingPower, FollowsItsRules) {
  const PowerCase cases[] = {
      {.base = 5, .exponent = 0, .expected = 1},
      {.base = 0, .exponent = 0, .expected = 1},  // exponent 0 first
      {.base = 0, .exponent = 0.5L, .expected = 0},
      {.base = 0, .exponent = 1.5L, .expected = 0},
      {.base = 123456789, .exponent = 1, .expected = 123456789},  // the base exactly
      {.base = 3, .exponent = 2, .expected = 9},
      {.base = 2, .exponent = -2, .expected = 0.25L},
      {.base = 307200, .exponent = 0.5L, .expected = std::exp(0.5L * std::log(307200.0L))},
      {.base = 16777217, .exponent = 1.5L, .expected = std::exp(1.5L * std::log(16777217.0L))},
  };
  for (const PowerCase& c : cases) {
    EXPECT_EQ(RatingPower(c.base, c.exponent), c.expected) << c.base << " ^ " << c.exponent;
  }
}

// The effect runs from 0 to 10 and sets both exponents: effect / 10 + 0.5 for the resolution and
// (10 - effect) / 10 + 0.5 for the size. Effect 5 makes both 1, which reduces the powers to plain
// factors.
Settings RatingSettings(int effect, bool resolution_good = true, bool size_good = true) {
  Settings settings;
  settings.ResolutionEffectOnRating = effect;
  settings.ResolutionIsGood = resolution_good;
  settings.FileSizeIsGood = size_good;
  return settings;
}

// R = 5, both settings on, not BMP, no bonus: H x W x S, rounded to a float after each step.
// Products of a float and these integers are exact in double, so double is an independent check.
TEST(RateFile, EffectFiveIsTheProductRoundedAfterEachStep) {
  struct Case {
    std::int32_t height, width, size;
  };
  // A float holds whole numbers exactly only up to 16777216. The second size is one above that,
  // and 4097 x 4099 = 16793603 becomes 16793604, so the last two cases show where the rounding
  // falls.
  const Case cases[] = {
      {.height = 480, .width = 640, .size = 123457},
      {.height = 480, .width = 640, .size = 16777217},  // the product needs rounding
      {.height = 4097, .width = 4099, .size = 1},       // H x W itself needs rounding
  };
  for (const Case& c : cases) {
    // Widening to double before multiplying keeps the product exact; the cast back to float is
    // then the only rounding in the step.
    const float step1 = static_cast<float>(static_cast<double>(c.height) * c.width);
    const float step2 = static_cast<float>(static_cast<double>(step1) * c.size);
    EXPECT_EQ(RateFile("/p/a.jpg", test::MakeRecord(c.height, c.width, c.size), kTagNew,
                       RatingSettings(5)),
              step2)
        << c.height << "x" << c.width << " " << c.size;
  }
}

TEST(RateFile, BmpStartsAtATenth) {
  const FingerprintRecord record = test::MakeRecord(480, 640, 123457);
  // The tenth is the float 0.1f, which is not exactly 0.1, and it is applied before the
  // dimensions. Dividing the finished rating by ten could differ in the last bit.
  const float tenth = static_cast<float>(static_cast<double>(0.1f) * 307200);
  const float bmp = static_cast<float>(static_cast<double>(tenth) * 123457);
  // 307200 fits a float exactly, so the first step loses nothing and one rounding at the end is
  // enough.
  const float other = static_cast<float>(307200.0 * 123457);
  struct Case {
    const char* path;
    float expected;
  };
  // Only the end of the path counts, in either case of letters: a folder named x.bmp does not, nor
  // does a name without the dot. A file called just ".bmp" does count, although std::filesystem
  // would report no extension for it.
  const Case cases[] = {
      {.path = "/p/a.bmp", .expected = bmp},     {.path = "/p/a.BMP", .expected = bmp},
      {.path = "/p/a.Bmp", .expected = bmp},     {.path = "/p/a.bmp.jpg", .expected = other},
      {.path = "/p/x.bmp/a", .expected = other}, {.path = "/p/a.bmpx", .expected = other},
      {.path = "/p/bmp", .expected = other},     {.path = "/p/.bmp", .expected = bmp},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RateFile(c.path, record, kTagNew, RatingSettings(5)), c.expected) << c.path;
  }
}

TEST(RateFile, TagOneGetsTheScannedFolderBonus) {
  const FingerprintRecord record = test::MakeRecord(480, 640, 123457);
  const float plain = RateFile("/p/a.jpg", record, kTagNew, RatingSettings(5));
  EXPECT_EQ(RateFile("/p/a.jpg", record, 0, RatingSettings(5)), plain);  // after a results load
  const float bonus = RateFile("/p/a.jpg", record, kTagScanned, RatingSettings(5));
  // The bonus is multiplied in long double and rounded once. One part in ten thousand is far more
  // than a float's spacing, so it survives the rounding and can decide between otherwise equal
  // files.
  EXPECT_EQ(bonus, static_cast<float>(static_cast<long double>(plain) * 1.0001L));
  EXPECT_GT(bonus, plain);
}

TEST(RateFile, SettingsOffDivideAMillionByTheFactor) {
  const FingerprintRecord record = test::MakeRecord(480, 640, 123457);
  // 1e6 / 307200 is about 3.26 and is rounded to float before the size is multiplied in.
  const float resolution_off =
      static_cast<float>(static_cast<long double>(static_cast<float>(1e6L / 307200)) * 123457);
  EXPECT_EQ(RateFile("/p/a.jpg", record, kTagNew, RatingSettings(5, false, true)), resolution_off);
  // Here the million is multiplied in before the division, with no rounding between the two; only
  // the final value becomes a float.
  const float size_off = static_cast<float>(static_cast<long double>(307200.0f) * 1e6L / 123457);
  EXPECT_EQ(RateFile("/p/a.jpg", record, kTagNew, RatingSettings(5, true, false)), size_off);

  // Off means smaller is better.
  const FingerprintRecord small = test::MakeRecord(240, 320, 1000);
  // Both files have 1000 bytes, so the resolution alone decides: 1e6 / 76800 is about 13, against
  // about 3.3 for the larger picture.
  const FingerprintRecord large = test::MakeRecord(480, 640, 1000);
  EXPECT_GT(RateFile("a.jpg", small, 0, RatingSettings(5, false, true)),
            RateFile("a.jpg", large, 0, RatingSettings(5, false, true)));
  const FingerprintRecord light = test::MakeRecord(480, 640, 1000);
  const FingerprintRecord heavy = test::MakeRecord(480, 640, 5000);
  EXPECT_GT(RateFile("a.jpg", light, 0, RatingSettings(5, true, false)),
            RateFile("a.jpg", heavy, 0, RatingSettings(5, true, false)));
}

TEST(RateFile, EffectMovesTheWeightBetweenResolutionAndSize) {
  const FingerprintRecord record = test::MakeRecord(480, 640, 123457);
  // Effect 5 is left out because its exponents of 1 are covered above. Effect 3 gives 0.8 and 1.2;
  // the two exponents add up to 2 at every setting.
  for (const int effect : {0, 3, 10}) {
    const long double resolution_exponent = effect / 10.0L + 0.5L;
    const long double size_exponent = (10 - effect) / 10.0L + 0.5L;
    const float step1 = static_cast<float>(std::exp(resolution_exponent * std::log(307200.0L)));
    const float step2 = static_cast<float>(step1 * std::exp(size_exponent * std::log(123457.0L)));
    EXPECT_EQ(RateFile("a.jpg", record, 0, RatingSettings(effect)), step2) << effect;
  }
  // R = 10 ranks a larger picture above a larger file; R = 0 the reverse.
  const FingerprintRecord big_picture = test::MakeRecord(1000, 1000, 100000);
  // Both records multiply out to 1e11, so they would tie at effect 5 and only the exponents
  // separate them. At 10 the ratings are about 3.2e11 against 7.9e10, at 0 about 3.2e10 against
  // 1.3e11.
  const FingerprintRecord big_file = test::MakeRecord(500, 500, 400000);
  EXPECT_GT(RateFile("a.jpg", big_picture, 0, RatingSettings(10)),
            RateFile("a.jpg", big_file, 0, RatingSettings(10)));
  EXPECT_LT(RateFile("a.jpg", big_picture, 0, RatingSettings(0)),
            RateFile("a.jpg", big_file, 0, RatingSettings(0)));
}

// Records of readable images are never like these, but a damaged one must not produce NaN,
// infinity or a division by zero.
TEST(RateFile, DamagedRecordsRateZeroAndExtremesStayFinite) {
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  for (const int effect : {0, 3, 5, 10}) {
    for (const bool resolution_good : {false, true}) {
      for (const bool size_good : {false, true}) {
        const Settings settings = RatingSettings(effect, resolution_good, size_good);
        // A zero or negative dimension or size must give 0 under every combination of settings,
        // even where a flag turns the value into a divisor. The .bmp path and the scanned tag add
        // their factors as well.
        for (const FingerprintRecord& damaged :
             {test::MakeRecord(0, 640, 1000), test::MakeRecord(480, -1, 1000),
              test::MakeRecord(480, 640, 0), test::MakeRecord(480, 640, -1),
              test::MakeRecord(480, 640, std::numeric_limits<std::int32_t>::min())}) {
          EXPECT_EQ(RateFile("a.bmp", damaged, kTagScanned, settings), 0.0f);
        }
        // kMax x kMax is about 4.6e18, far beyond 32 bits. With effect 10 the full product reaches
        // roughly 1e32, still below a float's limit of about 3.4e38.
        for (const FingerprintRecord& extreme :
             {test::MakeRecord(kMax, kMax, kMax), test::MakeRecord(1, 1, 1),
              test::MakeRecord(kMax, kMax, 1), test::MakeRecord(1, 1, kMax)}) {
          const float rating = RateFile("a.bmp", extreme, kTagScanned, settings);
          EXPECT_TRUE(std::isfinite(rating)) << effect << resolution_good << size_good;
          EXPECT_GE(rating, 0.0f);
        }
      }
    }
  }
}

}  // namespace
}  // namespace duovex
