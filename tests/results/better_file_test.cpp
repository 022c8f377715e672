// The better file in words: which part of the rating decided, as the settings weigh it, and
// ratings printed in full.

#include "results/better_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "results/rating.h"
#include "tests/results/results_fixtures.h"

namespace duovex {
namespace {

// Positional initializers fill path, width, height and size in that order, so {"/a.jpg", 4032,
// 3024, 3'000'000} is 4032 wide. test::MakeRecord takes the height first, which is why the calls
// below swap the two.
struct FileFacts {
  std::string path;
  std::int32_t width;
  std::int32_t height;
  std::int32_t size;
  bool scanned = false;
};

// The defaults are effect 5 with larger pictures and larger files preferred, so a row names a
// setting only where it departs from them. A row must put the file expected to win, or to tie, in
// best.
struct RuleCase {
  const char* name;
  FileFacts best;
  FileFacts other;
  int effect = 5;
  bool resolution_is_good = true;
  bool file_size_is_good = true;
  std::string rule;
};

TEST(BetterFile, NamesTheRuleThatDecided) {
  // Megapixels are rounded to one decimal: 4032 x 3024 is 12,192,768 pixels, printed 12.2 MP,
  // while 48 x 36 is 1,728 pixels and would print as 0.0 MP, so the sides are expected instead.
  // File sizes go in steps of 1024: 3'000'000 bytes are 2.9 MB and 1'000'000 bytes are 976.6 KB.
  const RuleCase cases[] = {
      {.name = "the larger picture",
       .best = {"/a.jpg", 4032, 3024, 3'000'000},
       .other = {"/b.jpg", 1600, 1200, 900'000},
       .rule = "larger picture: 12.2 MP against 1.9 MP"},
      {.name = "small pictures by their sides",
       .best = {"/a.jpg", 48, 36, 3000},
       .other = {"/b.jpg", 32, 24, 2000},
       .rule = "larger picture: 48 x 36 against 32 x 24"},
      {.name = "the larger file at the same size",
       .best = {"/a.jpg", 1600, 1200, 900'000},
       .other = {"/b.jpg", 1600, 1200, 400'000},
       .rule = "larger file at the same size"},
      {.name = "the smaller file by the setting",
       .best = {"/a.jpg", 1600, 1200, 400'000},
       .other = {"/b.jpg", 1600, 1200, 900'000},
       .file_size_is_good = false,
       .rule = "smaller file preferred by your setting"},
      {.name = "resolution against file size, the effect favours the picture",
       .best = {"/a.jpg", 4000, 3000, 2'000'000},
       .other = {"/b.jpg", 2000, 1500, 3'000'000},
       .rule = "resolution effect 5 favours the larger picture: 12.0 MP against 3.0 MP"},
      {.name = "resolution against file size, the effect favours the file",
       .best = {"/a.jpg", 2000, 1500, 3'000'000},
       .other = {"/b.jpg", 2100, 1500, 1'000'000},
       .effect = 2,
       .rule = "resolution effect 2 favours the larger file: 2.9 MB against 976.6 KB"},
      {.name = "the smaller picture by the setting",
       .best = {"/a.jpg", 800, 600, 500'000},
       .other = {"/b.jpg", 1600, 1200, 500'000},
       .resolution_is_good = false,
       .rule = "smaller picture preferred by your setting: 0.5 MP against 1.9 MP"},
      {.name = "a BMP rates a tenth",
       .best = {"/a.jpg", 100, 100, 30'000},
       .other = {"/b.bmp", 100, 100, 30'054},
       .rule = "the other file is a BMP, which rates a tenth"},
      {.name = "only the scanned folder's bonus",
       .best = {"/a.jpg", 100, 100, 30'000, true},
       .other = {"/b.jpg", 100, 100, 30'000},
       .rule = "from an already scanned folder"},
      {.name = "equal",
       .best = {"/a.jpg", 100, 100, 30'000},
       .other = {"/b.jpg", 100, 100, 30'000},
       .rule = "equal ratings"},
      {.name = "a record without a size rates lowest",
       .best = {"/a.jpg", 100, 100, 30'000},
       .other = {"/b.jpg", 0, 100, 30'000},
       .rule = "the other file's record has no valid size, so it rates lowest"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.ResolutionEffectOnRating = c.effect;
    settings.ResolutionIsGood = c.resolution_is_good;
    settings.FileSizeIsGood = c.file_size_is_good;
    const FingerprintRecord best = test::MakeRecord(c.best.height, c.best.width, c.best.size);
    const FingerprintRecord other = test::MakeRecord(c.other.height, c.other.width, c.other.size);
    // The rule explains the rating: the best file never rates lower.
    const auto tag = [](bool scanned) { return scanned ? std::uint32_t{kTagScanned} : 0u; };
    // At least, not greater, because the row with equal ratings has to pass too. The scanned flag
    // goes in as a tag bit here and as a bool in the next call; both come from the same field, so
    // rating and wording judge the same facts.
    EXPECT_GE(RateFile(c.best.path, best, tag(c.best.scanned), settings),
              RateFile(c.other.path, other, tag(c.other.scanned), settings));
    EXPECT_EQ(BetterFileRule({.path = c.best.path, .record = best, .scanned = c.best.scanned},
                             {.path = c.other.path, .record = other, .scanned = c.other.scanned},
                             settings),
              c.rule);
  }
}

TEST(BetterFile, TheRowsRuleComesFromItsFilesAndTheirFolders) {
  WorkingSets sets =
      test::MakeSets({{.path = "/a.jpg", .record = test::MakeRecord(100, 100, 30'000)},
                      {.path = "/b.jpg", .record = test::MakeRecord(100, 100, 30'000)}},
                     {{.first = 0, .second = 1}});
  // The two records are built from the same values, so this tag is what is left to decide the row.
  sets.files[0].SetTag(kTagScanned);
  const Settings settings;
  EXPECT_EQ(BetterFileRuleOfRow(sets, settings, 0), "from an already scanned folder");
  // The list has one pair, so row 1 lies past its end and gives no rule.
  EXPECT_FALSE(BetterFileRuleOfRow(sets, settings, 1));
  // Row 0 still exists, but its second file is now index 5 in a list of two files, and that gives
  // no rule either.
  sets.pairs[0].second = 5;
  EXPECT_FALSE(BetterFileRuleOfRow(sets, settings, 0));
}

TEST(BetterFile, RatingsArePrintedInFull) {
  struct Case {
    float rating;
    const char* text;
  };
  // From 1,000 up the text has no decimals and commas between thousands: 905126.4 gives 905,126.
  // Below that it keeps four significant digits without trailing zeros or an exponent: 999.94
  // gives 999.9 and 0.000123456 gives 0.0001235. The digits expected for 3.0e20f are those of the
  // nearest float, which is not exactly 3 followed by twenty zeros.
  const Case cases[] = {
      {69'120'000.0f, "69,120,000"},
      {905126.4f, "905,126"},
      {1000.0f, "1,000"},
      {999.94f, "999.9"},
      {12.3456f, "12.35"},
      {0.1f, "0.1"},
      {0.000123456f, "0.0001235"},
      {0.0f, "0"},
      {3.0e20f, "300,000,006,012,263,202,816"},
      {std::numeric_limits<float>::infinity(), "infinite"},
  };
  for (const Case& c : cases) EXPECT_EQ(RatingText(c.rating), c.text) << c.rating;
}

}  // namespace
}  // namespace duovex
