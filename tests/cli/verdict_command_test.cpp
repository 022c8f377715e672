// End to end: what each pair is, through duovex-cli, on a tree written here: a byte copy, a BMP
// and a lossless PNG of the same pixels, a JPEG re-encoded at quality 50, a mirrored copy for
// the tolerant pass, and two different pictures of equal size, dimensions and means.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/pair_names.h"
#include "tests/cli/test_images.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// Flips left and right only: at width 360, column 0 takes column 359. Starting from a copy gives
// the result its size, and reading from the untouched input keeps the flip from overwriting pixels
// it still needs.
RgbImage Mirrored(const RgbImage& image) {
  RgbImage out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        out.rgb[(std::size_t(y) * image.width + x) * 3 + c] =
            image.rgb[(std::size_t(y) * image.width + (image.width - 1 - x)) * 3 + c];
      }
    }
  }
  return out;
}

// The top and bottom halves swapped: the same pixels in other places, so the same means and
// (as a BMP) the same file size, but other cells.
RgbImage HalvesSwapped(const RgbImage& image) {
  RgbImage out = image;
  const std::size_t row = std::size_t(image.width) * 3;
  const int half = image.height / 2;
  for (int y = 0; y < image.height; ++y) {
    // For a height of 150, row 0 comes from row 75, row 74 from row 149, and row 75 wraps round to
    // row 0. Each source row is used exactly once, which is what keeps the means equal.
    const int from = (y + half) % image.height;
    std::copy_n(image.rgb.begin() + static_cast<std::ptrdiff_t>(from * row), row,
                out.rgb.begin() + static_cast<std::ptrdiff_t>(y * row));
  }
  return out;
}

// The tree is written anew for each test, so the auto delete in one of them cannot change what
// another one finds. Each seed gives its own picture, and pairs are expected only among files of
// the same seed.
class VerdictCommandTest : public ::testing::Test {
 protected:
  VerdictCommandTest() : home(folder.MakeFolder("home")), pictures(folder.MakeFolder("pictures")) {
    const RgbImage photo = Picture(11, 400, 300);
    WriteJpeg(pictures + "/photo.jpg", photo, 92);
    // Copies the bytes just written instead of encoding the photo again, so the pair is identical
    // by content and not by a repeatable encoder.
    folder.Write("pictures/photo copy.jpg", ReadFile(pictures + "/photo.jpg"));
    WriteJpeg(pictures + "/photo q50.jpg", photo, 50);

    const RgbImage drawing = Picture(23, 240, 180);
    // The two drawing files hold the same pixels in different containers: their content digests
    // must differ while their pixel digests agree.
    folder.Write("pictures/drawing.bmp", BmpBytes(drawing));
    folder.Write("pictures/drawing.png", PngOf(BitmapOf(drawing)));

    const RgbImage street = Picture(37, 360, 240);
    WriteJpeg(pictures + "/street.jpg", street, 90);
    WriteJpeg(pictures + "/street mirrored.jpg", Mirrored(street), 90);

    const RgbImage texture = Picture(51, 200, 150);
    // Both files are 200 * 3 * 150 pixel bytes and 54 header bytes, 90054 in all, so size and
    // dimensions cannot tell them apart.
    folder.Write("pictures/texture.bmp", BmpBytes(texture));
    folder.Write("pictures/texture swapped.bmp", BmpBytes(HalvesSwapped(texture)));
  }

  // The options of the caller come last, and the exit code is not checked here because some tests
  // expect a refusal.
  CliResult Scan(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"scan",    "--home",         home, "--new", pictures,
                                     "--quiet", "--extra-formats"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }

  // Pair name -> the pair's JSON object.
  std::map<std::string, JsonValue> Pairs(const CliResult& result) const {
    return PairsByName(result.out);
  }

  // Declared before the two paths because the constructor uses it to make them.
  TempFolder folder;
  std::string home;
  std::string pictures;
};

TEST_F(VerdictCommandTest, EveryPairGetsItsVerdict) {
  const CliResult result = Scan({"--tolerant", "--format", "json"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::map<std::string, JsonValue> pairs = Pairs(result);

  struct Case {
    std::string pair;
    std::string verdict;
    bool difference_known;
    std::string first_reason_start;
  };
  // The three photo files give three pairs: the byte copy is identical to the original, and each
  // of those two is similar to the quality 50 file. A space sorts before a dot, so the copy's name
  // comes before photo.jpg.
  const Case cases[] = {
      {.pair = "photo copy.jpg and photo.jpg",
       .verdict = "identical",
       .difference_known = true,
       .first_reason_start = "same file size"},
      {.pair = "drawing.bmp and drawing.png",
       .verdict = "same-picture",
       .difference_known = true,
       .first_reason_start = "same dimensions (240 x 180) and pixel digest"},
      {.pair = "photo q50.jpg and photo.jpg",
       .verdict = "similar",
       .difference_known = true,
       .first_reason_start = "difference "},
      {.pair = "photo copy.jpg and photo q50.jpg",
       .verdict = "similar",
       .difference_known = true,
       .first_reason_start = "difference "},
      {.pair = "street mirrored.jpg and street.jpg",
       .verdict = "transformed",
       .difference_known = false,
       .first_reason_start = "matched across: mirror"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    const auto found = pairs.find(c.pair);
    ASSERT_NE(found, pairs.end()) << result.out;
    const JsonValue& pair = found->second;
    EXPECT_EQ(pair["verdict"].String(), c.verdict);
    EXPECT_EQ(pair["limit"].Integer(), 13);
    // The mirrored pair matched through a transformation, so no difference is expected of it. For
    // the others the type is asserted before the number is read.
    if (c.difference_known) {
      ASSERT_TRUE(pair["difference"].IsNumber());
      EXPECT_LE(pair["difference"].Integer(), 13);
    }
    const JsonArray& reasons = pair["reasons"].Array();
    // At least two reasons are needed so that the first, which explains the match, and the last,
    // which names the better file, are not the same entry.
    ASSERT_GE(reasons.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(reasons.front().String().rfind(c.first_reason_start, 0), 0u)
        << reasons.front().String();
    EXPECT_EQ(reasons.back().String().rfind("better file: ", 0), 0u);
    for (const char* side : {"first", "second"}) {
      EXPECT_EQ(pair[side]["content_digest"].String().size(), 32u);
      EXPECT_EQ(pair[side]["pixel_digest"].String().size(), 32u);
    }
  }
  // The loop above has already ended the test if either of these names is absent, so at() does not
  // throw here.
  const JsonValue& copy = pairs.at("photo copy.jpg and photo.jpg");
  EXPECT_EQ(copy["first"]["content_digest"].String(), copy["second"]["content_digest"].String());
  const JsonValue& drawing = pairs.at("drawing.bmp and drawing.png");
  EXPECT_NE(drawing["first"]["content_digest"].String(),
            drawing["second"]["content_digest"].String());
  EXPECT_EQ(drawing["first"]["pixel_digest"].String(), drawing["second"]["pixel_digest"].String());
  // Equal sizes, dimensions and means are no copy: the swapped texture is not listed.
  EXPECT_EQ(pairs.count("texture swapped.bmp and texture.bmp"), 0u) << result.out;
  // Nine files make five pairs, exactly those in the table; an extra match between different
  // pictures would show up here.
  EXPECT_EQ(pairs.size(), 5u) << result.out;
}

TEST_F(VerdictCommandTest, OnlyKeepsThePairsOfTheVerdictsAskedFor) {
  struct Case {
    const char* only;
    std::vector<std::string> pairs;
  };
  // The names must be listed in sorted order, since they are compared with the keys of a map. A
  // verdict that no pair has is still a valid choice and gives an empty list with exit code 0.
  const Case cases[] = {
      {.only = "identical", .pairs = {"photo copy.jpg and photo.jpg"}},
      {.only = "same-picture,transformed",
       .pairs = {"drawing.bmp and drawing.png", "street mirrored.jpg and street.jpg"}},
      {.only = "similar",
       .pairs = {"photo copy.jpg and photo q50.jpg", "photo q50.jpg and photo.jpg"}},
      {.only = "same-size-only", .pairs = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.only);
    const CliResult result = Scan({"--tolerant", "--format", "json", "--only", c.only});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::string> names;
    for (const auto& [name, pair] : Pairs(result)) names.push_back(name);
    EXPECT_EQ(names, c.pairs);
  }

  // Auto delete takes only the chosen pairs: the byte copy goes, the re-encode stays.
  const CliResult removed =
      Scan({"--only", "identical", "--auto-delete", "--yes", "--format", "tsv"});
  ASSERT_EQ(removed.exit_code, 0) << removed.err;
  const bool copy_gone = !std::filesystem::exists(pictures + "/photo copy.jpg");
  const bool original_gone = !std::filesystem::exists(pictures + "/photo.jpg");
  // Exactly one of the two equal files may go, whichever the program picks.
  EXPECT_NE(copy_gone, original_gone);
  EXPECT_TRUE(std::filesystem::exists(pictures + "/photo q50.jpg"));
  // The drawings are a same-picture pair, which the filter leaves out, so auto delete must keep
  // both.
  EXPECT_TRUE(std::filesystem::exists(pictures + "/drawing.png"));
  EXPECT_TRUE(std::filesystem::exists(pictures + "/drawing.bmp"));
}

TEST_F(VerdictCommandTest, TsvStaysAsItIsUnlessColumnsAskForMore) {
  const CliResult plain = Scan({"--format", "tsv", "--only", "identical"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  std::istringstream rows(plain.out);
  std::string row;
  // getline drops the line end, so the row can be compared below as a prefix of the wider row.
  // Three tabs mean four columns.
  ASSERT_TRUE(std::getline(rows, row));
  EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 3) << row;

  const CliResult wide = Scan(
      {"--format", "tsv", "--only", "identical", "--columns", "verdict,difference,limit,content1"});
  ASSERT_EQ(wide.exit_code, 0) << wide.err;
  // Extra columns are appended after the usual ones. This must hold before the next line, where
  // substr would throw if the output were shorter than the row.
  ASSERT_EQ(wide.out.substr(0, row.size()), row);
  // The expected text is 15 characters long: three tabs, nine letters, one digit and then two.
  EXPECT_EQ(wide.out.substr(row.size(), 15), "\tidentical\t0\t13");
  // What remains is a tab, a digest of 32 characters and one line end, so the length also proves
  // that there is a single row.
  EXPECT_EQ(wide.out.size(), row.size() + std::string("\tidentical\t0\t13\t").size() + 32 + 1);

  // Columns are refused together with JSON, and an unknown verdict name is refused as well; both
  // give 2, apart from the 1 that fingerprint returns for unreadable files.
  const CliResult refused = Scan({"--format", "json", "--columns", "verdict"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(Scan({"--only", "copies"}).exit_code, 2);
}

}  // namespace
}  // namespace duovex::test
