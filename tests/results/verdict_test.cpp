// The verdict of a pair from its records and digests: the most certain kind first, the least
// Difference that lists it, and the words shown for it.

#include "results/verdict.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/tolerance.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

// The high half tells content digests (1) from pixel digests (2), so a rule that compared one sort
// with the other would find no match.
constexpr Digest128 kBytes{.high = 1, .low = 1};
constexpr Digest128 kOtherBytes{.high = 1, .low = 2};
constexpr Digest128 kPixels{.high = 2, .low = 1};
constexpr Digest128 kOtherPixels{.high = 2, .low = 2};

// A flat record; `raised` cells go up by `by`, and the means are set as given.
FingerprintRecord Flat(std::int32_t width, std::int32_t height, std::int32_t size, int raised = 0,
                       int by = 0, std::int32_t mean = 100) {
  // MakeRecord takes the height before the width, the reverse of Flat. The order matters, since
  // Flat(40, 30, ...) has to read as "40 x 30" in the reasons below.
  FingerprintRecord record = test::MakeRecord(height, width, size);
  record.Cells.fill(100);
  // The grid distance to an unraised record is raised times by: 101 cells raised by 12 give 1212.
  // The caller must keep raised within the number of cells.
  for (int k = 0; k < raised; ++k) record.Cells[k] += by;
  // The means are set apart from the cells, so that a case can move one distance and leave the
  // other at zero. All three channels shift together, hence means of 102 against 100 are a mean
  // distance of 6.
  record.MeanBlue = record.MeanGreen = record.MeanRed = mean;
  return record;
}

// One pair and the verdict expected of it. The cases use designated initializers, which have to
// keep the order of the fields here.
struct VerdictCase {
  const char* name;
  FingerprintRecord a;
  FingerprintRecord b;
  // Left out, the digests count as unknown. Several cases leave out both: the two are then equal,
  // yet must not make the pair the same picture.
  FileDigests da = {};
  FileDigests db = {};
  std::uint8_t tolerance = 0;
  VerdictKind kind;
  // Empty when the proportions rule out the similarity test; the text then carries no number.
  std::optional<std::int64_t> difference;
  std::string text;
  std::string reason = {};  // the last reason, when it matters
};

// In these cases a similar pair's Difference is the larger of the mean distance and the grid
// distance divided by 100 and rounded up: 1212 becomes 13, 1200 stays 12, and means 6 apart
// outweigh a grid distance of 100. Equal content digests leave the grid out, so the copy with 300
// cells raised by 50 is listed at 9, not at 150. Beyond the limit, equal file sizes decide between
// same size only and similar.
TEST(Verdict, MostCertainFirstWithTheDifferenceThatListsThePair) {
  const VerdictCase cases[] = {
      {.name = "a byte copy",
       .a = Flat(40, 30, 5000),
       .b = Flat(40, 30, 5000),
       .da = {.content = kBytes, .pixels = kPixels},
       .db = {.content = kBytes, .pixels = kPixels},
       .kind = VerdictKind::kIdenticalFile,
       .difference = 0,
       .text = "identical file",
       .reason = "same file size (5000 bytes) and content digest"},
      {.name = "a byte copy fingerprinted with other options: listed at its mean distance",
       .a = Flat(40, 30, 5000, 300, 50, 103),
       .b = Flat(40, 30, 5000),
       .da = {.content = kBytes, .pixels = {}},
       .db = {.content = kBytes, .pixels = {}},
       .kind = VerdictKind::kIdenticalFile,
       .difference = 9,
       .text = "identical file"},
      {.name = "a BMP and a lossless PNG of it",
       .a = Flat(40, 30, 3654),
       .b = Flat(40, 30, 1200),
       .da = {.content = kBytes, .pixels = kPixels},
       .db = {.content = kOtherBytes, .pixels = kPixels},
       .kind = VerdictKind::kSamePicture,
       .difference = 0,
       .text = "same picture",
       .reason = "same dimensions (40 x 30) and pixel digest, different bytes"},
      {.name = "equal pixel digests of other dimensions are no proof",
       .a = Flat(40, 30, 3654),
       .b = Flat(80, 60, 1200),
       .da = {.content = kBytes, .pixels = kPixels},
       .db = {.content = kOtherBytes, .pixels = kPixels},
       .kind = VerdictKind::kSimilar,
       .difference = 0,
       .text = "similar: difference 0 of 13"},
      {.name = "unknown digests prove nothing",
       .a = Flat(40, 30, 5000),
       .b = Flat(40, 30, 5000),
       .da = {.content = kBytes, .pixels = kPixels},
       .kind = VerdictKind::kSimilar,
       .difference = 0,
       .text = "similar: difference 0 of 13"},
      {.name = "a mirrored copy from the tolerant pass",
       .a = Flat(40, 30, 5000, 150, 60),
       .b = Flat(40, 30, 5100),
       .da = {.content = kBytes, .pixels = kPixels},
       .db = {.content = kOtherBytes, .pixels = kOtherPixels},
       .tolerance = kToleranceMirror | kToleranceRotation,
       .kind = VerdictKind::kTransformedCopy,
       .difference = 90,
       .text = "transformed copy: mirror, rotation",
       .reason = "matched across: mirror, rotation"},
      {.name = "similar: the grid decides, rounded up",
       .a = Flat(40, 30, 5000, 101, 12),
       .b = Flat(40, 30, 4000),
       .kind = VerdictKind::kSimilar,
       .difference = 13,
       .text = "similar: difference 13 of 13",
       .reason = "difference 13 of 13: mean distance 0, grid distance 1212"},
      {.name = "similar: a grid distance of 1200 is listed at 12",
       .a = Flat(40, 30, 5000, 100, 12),
       .b = Flat(40, 30, 4000),
       .kind = VerdictKind::kSimilar,
       .difference = 12,
       .text = "similar: difference 12 of 13"},
      {.name = "similar: the means decide",
       .a = Flat(40, 30, 5000, 100, 1, 102),
       .b = Flat(40, 30, 4000),
       .kind = VerdictKind::kSimilar,
       .difference = 6,
       .text = "similar: difference 6 of 13",
       .reason = "difference 6 of 13: mean distance 6, grid distance 100"},
      {.name = "equal sizes, other bytes, cells far apart",
       .a = Flat(40, 30, 3654, 300, 10),
       .b = Flat(40, 30, 3654),
       .da = {.content = kBytes, .pixels = kPixels},
       .db = {.content = kOtherBytes, .pixels = kOtherPixels},
       .kind = VerdictKind::kSameSizeOnly,
       .difference = 30,
       .text = "same size only: difference 30 of 13",
       .reason = "difference 30 of 13: mean distance 0, grid distance 3000"},
      {.name = "another size beyond the limit (a list of another run) stays similar",
       .a = Flat(40, 30, 3000, 300, 10),
       .b = Flat(40, 30, 3654),
       .kind = VerdictKind::kSimilar,
       .difference = 30,
       .text = "similar: difference 30 of 13"},
      {.name = "proportions too far apart for the similarity test",
       .a = Flat(40, 30, 3000),
       .b = Flat(30, 40, 3654),
       .kind = VerdictKind::kSimilar,
       .difference = std::nullopt,
       .text = "similar",
       .reason = "proportions too far apart: mean distance 0, grid distance 0"},
  };
  Settings settings;  // Difference 13
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, as the swap at the end changes the pair.
    WorkingSets sets =
        test::MakeSets({{.path = "/a.bmp", .record = c.a}, {.path = "/b.bmp", .record = c.b}},
                       {{.first = 0, .second = 1, .tolerance = c.tolerance}});
    // Digests are found by file index, the same index that the pair's first and second use, so
    // this order must follow the files above.
    sets.digests = {c.da, c.db};
    const std::optional<PairVerdict> verdict = VerdictOfRow(sets, settings, 0);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->kind, c.kind);
    EXPECT_EQ(verdict->difference, c.difference);
    EXPECT_EQ(verdict->limit, 13);
    EXPECT_EQ(VerdictText(*verdict), c.text);
    const std::vector<std::string> reasons = VerdictReasons(sets, sets.pairs[0], *verdict);
    ASSERT_FALSE(reasons.empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(reasons.back(), c.reason);
    }
    // The order of the pair changes nothing.
    std::swap(sets.pairs[0].first, sets.pairs[0].second);
    // verdict holds the answer from before the swap, so the two orders are compared with each
    // other.
    EXPECT_EQ(VerdictOfRow(sets, settings, 0), verdict);
  }
}

// Row 3 exists, but its pair names file 7 of three files, so it has no verdict, just like rows -1
// and 4 outside the list. Four pairs therefore give counts that add up to three.
TEST(Verdict, RowsOutsideTheSetsHaveNoneAndCountsFollowTheKinds) {
  WorkingSets sets = test::MakeSets({{.path = "/a.bmp", .record = Flat(40, 30, 5000)},
                                     {.path = "/b.bmp", .record = Flat(40, 30, 5000)},
                                     {.path = "/c.bmp", .record = Flat(40, 30, 4000, 100, 1, 102)}},
                                    {{.first = 0, .second = 1},
                                     {.first = 0, .second = 2},
                                     {.first = 1, .second = 2},
                                     {.first = 1, .second = 7}});
  // The list ends before c.bmp, whose pairs are then judged by their records: means 2 apart in
  // three channels give 6, which is similar.
  sets.digests = {{.content = kBytes, .pixels = {}}, {.content = kBytes, .pixels = {}}};
  const Settings settings;
  EXPECT_FALSE(VerdictOfRow(sets, settings, -1));
  EXPECT_FALSE(VerdictOfRow(sets, settings, 3));
  EXPECT_FALSE(VerdictOfRow(sets, settings, 4));
  const VerdictCounts counts = CountVerdicts(sets, settings);
  EXPECT_EQ(counts, (VerdictCounts{1, 0, 0, 2, 0}));

  // Keeping the similar pairs: their rows stay in step, a pair without a verdict stays too.
  for (const char* text : {"a and b", "a and c", "b and c", "b and ?"}) sets.rows.Add(text);
  RecordingObserver observer;
  VerdictChoice similar{};
  similar[static_cast<std::size_t>(VerdictKind::kSimilar)] = true;
  // The result is the number of pairs taken out: the identical one goes, the two similar ones and
  // the one without a verdict stay.
  EXPECT_EQ(KeepChosenVerdicts(observer, sets, settings, similar), 1);
  EXPECT_EQ(sets.pairs,
            (std::vector<PairEntry>{
                {.first = 0, .second = 2}, {.first = 1, .second = 2}, {.first = 1, .second = 7}}));
  EXPECT_EQ(sets.rows.Texts(), (std::vector<std::string>{"a and c", "b and c", "b and ?"}));
  EXPECT_EQ(sets.rows.Selected(), 0);
  EXPECT_EQ(KeepChosenVerdicts(observer, sets, settings, kEveryVerdict), 0);
}

// The total is the sum of the counts, 3102 + 880 + 10609 = 14591. Kinds with a count of zero are
// left out, and each noun follows its own count, not the total.
TEST(Verdict, CountsReadAsOneLine) {
  EXPECT_EQ(VerdictCountsText({3102, 880, 0, 10609, 0}),
            "14,591 pairs: 3,102 identical files, 880 same pictures, 10,609 similar");
  EXPECT_EQ(VerdictCountsText({0, 0, 1, 0, 0}), "1 pair: 1 transformed copy");
  EXPECT_EQ(VerdictCountsText({0, 0, 2, 0, 1}), "3 pairs: 2 transformed copies, 1 same size only");
  EXPECT_EQ(VerdictCountsText({}), "0 pairs");
}

// Reading a key back must give the kind that wrote it, which also rules out two kinds sharing a
// key. The loop follows kVerdictKinds, so a kind added to that count is checked as well.
TEST(Verdict, KeysNameEveryKindAndReadBack) {
  for (std::size_t k = 0; k < kVerdictKinds; ++k) {
    const auto kind = static_cast<VerdictKind>(k);
    EXPECT_EQ(VerdictOfKey(VerdictKey(kind)), kind);
    EXPECT_FALSE(VerdictName(kind).empty());
  }
  EXPECT_FALSE(VerdictOfKey("Identical"));
  EXPECT_FALSE(VerdictOfKey(""));
}

// IsRawJpegPair wants the same folder, the same name up to the last dot with letter case ignored,
// and one RAW beside one JPEG or HEIC. IMG_1.dng.jpg fails because its name without the extension
// is IMG_1.dng, not IMG_1.
TEST(Verdict, ARawAndItsJpegAreOneShot) {
  struct Case {
    const char* a;
    const char* b;
    bool one_shot;
  };
  const Case cases[] = {
      {.a = "/p/IMG_1.CR2", .b = "/p/IMG_1.JPG", .one_shot = true},
      {.a = "/p/img_1.jpeg", .b = "/p/IMG_1.nef", .one_shot = true},
      {.a = "/p/IMG_1.dng", .b = "/p/IMG_1.heic", .one_shot = true},
      {.a = "/p/IMG_1.dng", .b = "/q/IMG_1.jpg", .one_shot = false},  // another folder
      {.a = "/p/IMG_1.dng", .b = "/p/IMG_2.jpg", .one_shot = false},
      {.a = "/p/IMG_1.dng", .b = "/p/IMG_1.png", .one_shot = false},
      {.a = "/p/IMG_1.dng", .b = "/p/IMG_1.cr2", .one_shot = false},  // two RAWs
      {.a = "/p/IMG_1.jpg", .b = "/p/IMG_1.jpeg", .one_shot = false},
      {.a = "/p/IMG_1.dng", .b = "/p/IMG_1.dng.jpg", .one_shot = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRawJpegPair(c.a, c.b), c.one_shot) << c.a << " " << c.b;
    EXPECT_EQ(IsRawJpegPair(c.b, c.a), c.one_shot) << c.b << " " << c.a;
  }

  // The verdict: after an identical file, before everything else; said in words.
  WorkingSets sets = test::MakeSets({{.path = "/p/IMG_1.dng", .record = Flat(40, 30, 9000)},
                                     {.path = "/p/IMG_1.jpg", .record = Flat(40, 30, 5000)},
                                     {.path = "/p/IMG_2.dng", .record = Flat(40, 30, 5000)},
                                     {.path = "/p/IMG_2.jpg", .record = Flat(40, 30, 5000)}},
                                    {{.first = 0, .second = 1}, {.first = 2, .second = 3}});
  // Both pairs match as RAW and JPEG by name. The first also has equal pixel digests and
  // dimensions, so same shot must win over same picture; the second has equal content digests, so
  // identical file must win over same shot.
  sets.digests = {{.content = kBytes, .pixels = kPixels},
                  {.content = kOtherBytes, .pixels = kPixels},
                  {.content = kBytes, .pixels = {}},
                  {.content = kBytes, .pixels = {}}};
  const Settings settings;
  const std::optional<PairVerdict> shot = VerdictOfRow(sets, settings, 0);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->kind, VerdictKind::kSameShot);
  EXPECT_EQ(VerdictText(*shot), "same shot (RAW + JPEG)");
  EXPECT_EQ(VerdictReasons(sets, sets.pairs[0], *shot).front(),
            "a camera RAW and its JPEG: the same name in the same folder");
  EXPECT_EQ(VerdictOfRow(sets, settings, 1)->kind, VerdictKind::kIdenticalFile);
  EXPECT_EQ(VerdictCountsText(CountVerdicts(sets, settings)),
            "2 pairs: 1 identical file, 1 same shot (RAW + JPEG)");
  EXPECT_EQ(VerdictOfKey("same-shot"), VerdictKind::kSameShot);

  // Renamed and moved, the JPEG is one shot with its RAW when the results phase marked the pair
  // by camera and time; unmarked, the same pair is only similar.
  WorkingSets moved = test::MakeSets({{.path = "/card/DSC_1.dng", .record = Flat(40, 30, 9000)},
                                      {.path = "/album/beach.jpg", .record = Flat(40, 30, 5000)}},
                                     {{.first = 0, .second = 1}});
  // Folders and names both differ, so the name rule cannot match, and without digests the equal
  // records alone decide.
  EXPECT_EQ(VerdictOfRow(moved, settings, 0)->kind, VerdictKind::kSimilar);
  // The mark sits on the pair, not on the files, and VerdictOfRow reads it at each call, so the
  // same sets now give another answer.
  moved.pairs[0].camera_shot = 1;
  const std::optional<PairVerdict> marked = VerdictOfRow(moved, settings, 0);
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->kind, VerdictKind::kSameShot);
  // The reason names the evidence used, so a marked pair must not claim the same name and folder.
  EXPECT_EQ(VerdictReasons(moved, moved.pairs[0], *marked).front(),
            "a camera RAW and its JPEG: the same camera and capture time");
}

}  // namespace
}  // namespace duovex
