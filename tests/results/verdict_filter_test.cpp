// The verdicts of the listed rows kept in step with the list's changes, and a choice of
// verdicts that holds pairs out of the list and brings them back in their places.

#include "results/verdict_filter.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <random>
#include <string>

#include "results/listed_verdicts.h"
#include "results/result_list.h"
#include "results/result_rows_view.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

// The value itself does not matter, only that two files share it. All trios use the same one,
// which is harmless because no listed pair crosses from one trio to another.
constexpr Digest128 kSameBytes{.high = 7, .low = 7};

// Files on disk (a held pair comes back only while its files are there), each with a flat
// record; files 3k and 3k+1 hold the same bytes, so their pair is an identical file, and the
// rest of each trio lies `k % 9` apart in its cells: similar.
struct Listing {
  test::TempFolder folder;
  WorkingSets sets;
  Settings settings;

  // Trio k owns files 3k to 3k+2 and rows 3k to 3k+2, with its identical pair first. The tests
  // pick rows by this layout: row 0 is the identical pair of trio 0, and row 4 pairs files 3 and 5
  // of trio 1.
  explicit Listing(int trios) {
    std::vector<test::SetsFile> files;
    std::vector<PairEntry> pairs;
    for (int k = 0; k < trios; ++k) {
      for (int j = 0; j < 3; ++j) {
        const std::string name = "f" + std::to_string(k) + "_" + std::to_string(j) + ".bmp";
        // The third file also differs in size, 4000 against 5000.
        FingerprintRecord record = test::MakeRecord(30, 40, j == 2 ? 4000 : 5000, 0);
        if (j == 2) {
          for (int c = 0; c < 50; ++c) record.Cells[c] += static_cast<std::uint8_t>(k % 9);
        }
        // Each file on disk holds just its own name. What makes two of them identical is the
        // digest set below, not these bytes.
        files.push_back({.path = folder.Write(name, name), .record = record});
      }
      const auto a = static_cast<std::int32_t>(3 * k);
      pairs.push_back({.first = a, .second = a + 1});
      pairs.push_back({.first = a, .second = a + 2});
      pairs.push_back({.first = a + 1, .second = a + 2});
    }
    sets = test::MakeSets(files, pairs);
    // Digests are found by file index, so the list must be as long as the files before single
    // entries are set.
    sets.digests.resize(sets.files.size());
    for (std::size_t k = 0; k < static_cast<std::size_t>(trios); ++k) {
      sets.digests[3 * k].content = kSameBytes;
      sets.digests[3 * k + 1].content = kSameBytes;
    }
    // Rows are added in pair order, so row r shows pairs[r].
    for (const PairEntry& pair : sets.pairs) AddResultRow(sets, ResultLine(sets, pair));
    sets.rows.Select(0);
  }
};

// Hands every change of the list to the verdicts, as the Results page does.
class FollowingObserver : public RecordingObserver {
 public:
  FollowingObserver(ListedVerdicts& verdicts, const WorkingSets& sets, const Settings& settings)
      : verdicts_(verdicts), sets_(sets), settings_(settings) {}
  void RowsChanged(const ResultRows& rows, RowsChange change, int row) override {
    // The base class keeps its own record of the change first.
    RecordingObserver::RowsChanged(rows, change, row);
    // Runs inside the notification, so the sets must already be in their new state when a change
    // is announced.
    verdicts_.Follow(sets_, settings_, change, row);
  }

 private:
  // References only: the verdicts, sets and settings must outlive the observer.
  ListedVerdicts& verdicts_;
  const WorkingSets& sets_;
  const Settings& settings_;
};

// Compares the verdicts kept through the changes with ones worked out afresh: the counts, each
// row, and no verdict one past the end. A failed ASSERT here leaves only this helper, so the
// calling test goes on with its next step.
void ExpectInStep(const ListedVerdicts& verdicts, const Listing& listing) {
  ASSERT_EQ(verdicts.counts(), CountVerdicts(listing.sets, listing.settings));
  for (int row = 0; row < listing.sets.rows.Count(); ++row) {
    const std::optional<PairVerdict> fresh = VerdictOfRow(listing.sets, listing.settings, row);
    const PairVerdict* kept = verdicts.At(row);
    ASSERT_EQ(kept != nullptr, fresh.has_value()) << row;
    if (kept != nullptr) {
      ASSERT_EQ(*kept, *fresh) << row;
    }
  }
  EXPECT_EQ(verdicts.At(listing.sets.rows.Count()), nullptr);
}

// Runs random mixes of four changes: one row removed, one appended, all rows of a file leaving,
// and the whole list replaced in a new order. The check after each step points to the first change
// that the verdicts failed to follow.
TEST(ListedVerdicts, FollowRemovalsAppendsResetsAndBatches) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Listing listing(12);
    ListedVerdicts verdicts;
    FollowingObserver observer(verdicts, listing.sets, listing.settings);
    // Following a change needs a starting state, so the verdicts are built once in full.
    verdicts.Rebuild(listing.sets, listing.settings);
    ExpectInStep(verdicts, listing);
    std::mt19937 random(seed);
    // Pairs taken out by a single removal, kept so that an append has something to put back.
    std::vector<PairEntry> aside;
    // Ends early on an empty list, where the draw of a row would divide by zero.
    for (int step = 0; step < 25 && listing.sets.rows.Count() > 0; ++step) {
      switch (random() % 4) {
        case 0: {
          const auto row = static_cast<int>(random() % listing.sets.pairs.size());
          // Copied before the removal, which takes it out of the list.
          aside.push_back(listing.sets.pairs[static_cast<std::size_t>(row)]);
          RemovePairRow(observer, listing.sets, row);
          break;
        }
        case 1: {
          if (aside.empty()) break;
          // The count before the append is the index of the new row, which the notification must
          // name.
          const int first = listing.sets.rows.Count();
          listing.sets.pairs.push_back(aside.back());
          AddResultRow(listing.sets, ResultLine(listing.sets, aside.back()));
          aside.pop_back();
          // Told by hand, because the row was added directly to the sets, and only after both pair
          // and row are in place.
          observer.RowsChanged(listing.sets.rows, RowsChange::kAppended, first);
          break;
        }
        case 2: {
          LeavingRows leaving(observer, listing.sets);
          // Drawn from all files, so the file may have no listed pair left and the batch may
          // remove nothing.
          leaving.Add(static_cast<std::int32_t>(random() % listing.sets.files.size()));
          leaving.Flush();
          break;
        }
        default: {
          // Shuffled as a copy, so the listed pairs stay untouched until they are replaced.
          std::vector<PairEntry> pairs = listing.sets.pairs;
          std::shuffle(pairs.begin(), pairs.end(), random);
          ReplaceListedPairs(observer, listing.sets, pairs);
        }
      }
      ExpectInStep(verdicts, listing);
    }
  }
}

TEST(ListedVerdicts, TagsAreShort) {
  const struct {
    VerdictKind kind;
    std::optional<std::int64_t> difference;
    const char* tag;
  } cases[] = {
      {.kind = VerdictKind::kIdenticalFile, .difference = 0, .tag = "identical"},
      {.kind = VerdictKind::kSamePicture, .difference = 0, .tag = "same picture"},
      {.kind = VerdictKind::kTransformedCopy, .difference = std::nullopt, .tag = "transformed"},
      {.kind = VerdictKind::kSimilar, .difference = 4, .tag = "similar 4/13"},
      {.kind = VerdictKind::kSimilar, .difference = std::nullopt, .tag = "similar"},
      {.kind = VerdictKind::kSameSizeOnly, .difference = 20, .tag = "same size only"},
  };
  // The limit is 13 throughout. Only a similar pair shows numbers, and only when its difference is
  // known; the difference of 20 for a pair of the same size is left out.
  for (const auto& c : cases) {
    EXPECT_EQ(VerdictTag({.kind = c.kind, .difference = c.difference, .limit = 13}), c.tag);
  }
}

VerdictChoice Only(std::initializer_list<VerdictKind> kinds) {
  // Starts with every verdict off; the kind's numeric value is its index.
  VerdictChoice choice{};
  for (const VerdictKind kind : kinds) choice[static_cast<std::size_t>(kind)] = true;
  return choice;
}

// Builds the expected list by filtering the complete one in its original order, so comparing with
// it checks the places of the pairs as well as their presence.
std::vector<PairEntry> OfVerdicts(const Listing& listing, const std::vector<PairEntry>& pairs,
                                  const VerdictChoice& choice) {
  std::vector<PairEntry> kept;
  for (const PairEntry& pair : pairs) {
    if (choice[static_cast<std::size_t>(VerdictOfPair(listing.sets, listing.settings, pair).kind)])
      kept.push_back(pair);
  }
  return kept;
}

TEST(VerdictFilter, HeldPairsComeBackInTheirPlaces) {
  const VerdictChoice identical = Only({VerdictKind::kIdenticalFile});
  const VerdictChoice similar = Only({VerdictKind::kSimilar});
  const struct {
    const char* name;
    std::vector<VerdictChoice> steps;
  } cases[] = {
      {.name = "one verdict, then all", .steps = {identical, kEveryVerdict}},
      {.name = "one, the other, then all", .steps = {identical, similar, kEveryVerdict}},
      {.name = "none, then one", .steps = {VerdictChoice{}, similar}},
      {.name = "all at once", .steps = {kEveryVerdict}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Listing listing(6);
    const std::vector<PairEntry> all = listing.sets.pairs;
    RecordingObserver observer;
    // One hold serves all steps of a case, as pairs held out by one choice must be there for the
    // next to bring back.
    VerdictHold hold;
    for (const VerdictChoice& choice : c.steps) {
      const int held = ApplyVerdictChoice(observer, listing.sets, listing.settings, choice, hold);
      // Always filtered from the complete list, not from the previous step's. For 6 trios there
      // are 18 pairs, so the choice of identical files lists 6 and holds 12, whatever was chosen
      // before.
      const std::vector<PairEntry> expected = OfVerdicts(listing, all, choice);
      EXPECT_EQ(listing.sets.pairs, expected);
      EXPECT_EQ(held, static_cast<int>(all.size() - expected.size()));
      ASSERT_EQ(listing.sets.rows.Count(), static_cast<int>(expected.size()));
      for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(listing.sets.rows.Texts()[k], ResultLine(listing.sets, expected[k]));
      }
    }
    // Holding a pair out is no removal, so nothing may turn up among the removed pairs.
    EXPECT_TRUE(listing.sets.removed_pairs.empty());
  }
}

TEST(VerdictFilter, TheSelectedPairStaysSelectedWhereItIsStillListed) {
  Listing listing(4);
  RecordingObserver observer;
  VerdictHold hold;
  const PairEntry chosen = listing.sets.pairs[4];  // a similar pair
  // The identical pairs in rows 0 and 3 stand before it and leave with the first choice, so the
  // selection has to follow the pair to a new row number.
  listing.sets.rows.Select(4);
  ApplyVerdictChoice(observer, listing.sets, listing.settings, Only({VerdictKind::kSimilar}), hold);
  ASSERT_NE(listing.sets.PairAt(listing.sets.rows.Selected()), nullptr);
  EXPECT_EQ(*listing.sets.PairAt(listing.sets.rows.Selected()), chosen);
  ApplyVerdictChoice(observer, listing.sets, listing.settings, Only({VerdictKind::kIdenticalFile}),
                     hold);
  // The chosen pair is now held out, so the selection falls back to the first row.
  EXPECT_EQ(listing.sets.rows.Selected(), 0);
}

// A pair held out while one of its files was removed through another pair stays out, set aside
// for the undo as a removal sets pairs aside.
TEST(VerdictFilter, AHeldPairOfAFileGoneMeanwhileIsSetAside) {
  Listing listing(3);
  RecordingObserver observer;
  VerdictHold hold;
  ApplyVerdictChoice(observer, listing.sets, listing.settings, Only({VerdictKind::kIdenticalFile}),
                     hold);
  // Of the 9 pairs the 3 identical ones stay listed, and 6 are held.
  ASSERT_EQ(listing.sets.pairs.size(), 3u);
  // The second file of trio 0 goes, with its identical pair.
  ASSERT_EQ(::unlink(listing.sets.files[1].path.c_str()), 0);
  // Row 0 is the pair of files 0 and 1. The pair of files 1 and 2 is in the hold at this moment,
  // so this removal does not meet it in the list.
  RemovePairRow(observer, listing.sets, 0);
  ApplyVerdictChoice(observer, listing.sets, listing.settings, kEveryVerdict, hold);
  for (const PairEntry& pair : listing.sets.pairs) {
    EXPECT_NE(pair.first, 1);
    EXPECT_NE(pair.second, 1);
  }
  // The two other identical pairs, trio 0's other similar pair and the four of trios 1 and 2.
  EXPECT_EQ(listing.sets.pairs.size(), 7u);
  // Of the 9 pairs, (0, 1) was removed and (1, 2) cannot return, which leaves the 7 above and this
  // one set aside.
  ASSERT_EQ(listing.sets.removed_pairs.size(), 1u);
  EXPECT_EQ(listing.sets.removed_pairs[0], (PairEntry{.first = 1, .second = 2}));
  // A pair that cannot come back must leave the hold too, or a later choice would try it again.
  EXPECT_TRUE(hold.Empty());
}

}  // namespace
}  // namespace duovex
