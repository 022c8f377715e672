// Folding the result list into groups: connected pairs, best file first, groups in the order of
// their first row.

#include "results/result_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace duovex {
namespace {

struct GroupsCase {
  const char* name;
  std::vector<float> ratings;  // file i's rating
  std::vector<PairEntry> pairs;
  int rows = -1;                                 // rows of the list; -1: one per pair
  std::vector<std::vector<std::int32_t>> files;  // each group's files, best first
  std::vector<std::vector<int>> group_rows;
};

TEST(FoldIntoGroups, FoldsConnectedPairsBestFirst) {
  const GroupsCase cases[] = {
      {.name = "no pairs", .ratings = {1, 2}, .pairs = {}, .files = {}, .group_rows = {}},
      {.name = "one pair",
       .ratings = {5, 3},
       .pairs = {{0, 1}},
       .files = {{0, 1}},
       .group_rows = {{0}}},
      {.name = "a pair a decision covers (shown marked) joins no group",
       .ratings = {5, 3, 4},
       .pairs = {{0, 1}, {.first = 1, .second = 2, .decided = kDecidedNotDuplicate}},
       .files = {{0, 1}},
       .group_rows = {{0}}},
      {.name = "a chain a-b, b-c folds into one group, best first",
       .ratings = {2, 9, 5},
       .pairs = {{1, 0}, {2, 0}},
       .files = {{1, 2, 0}},
       .group_rows = {{0, 1}}},
      {.name = "two chains joined by a later pair",
       .ratings = {4, 3, 2, 1, 8},
       .pairs = {{0, 1}, {2, 3}, {3, 4}, {1, 2}},
       .files = {{4, 0, 1, 2, 3}},
       .group_rows = {{0, 1, 2, 3}}},
      {.name = "separate groups in the order of their first row",
       .ratings = {1, 2, 3, 4, 5, 6},
       .pairs = {{5, 4}, {1, 0}, {3, 2}, {4, 3}},
       .files = {{5, 4, 3, 2}, {1, 0}},
       .group_rows = {{0, 2, 3}, {1}}},
      {.name = "equal ratings keep the order of first appearance",
       .ratings = {7, 7, 7, 9},
       .pairs = {{2, 0}, {0, 1}, {1, 3}},
       .files = {{3, 2, 0, 1}},
       .group_rows = {{0, 1, 2}}},
      {.name = "a pair naming a file outside the list is left out",
       .ratings = {3, 2},
       .pairs = {{0, 1}, {1, 7}, {-1, 0}},
       .files = {{0, 1}},
       .group_rows = {{0}}},
      {.name = "only the listed rows count",
       .ratings = {3, 2, 1},
       .pairs = {{0, 1}, {1, 2}},
       .rows = 1,
       .files = {{0, 1}},
       .group_rows = {{0}}},
  };
  for (const GroupsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WorkingFile> files(c.ratings.size());
    for (std::size_t i = 0; i < files.size(); ++i) files[i].SetRating(c.ratings[i]);
    const int rows = c.rows < 0 ? static_cast<int>(c.pairs.size()) : c.rows;
    const std::vector<ResultGroup> groups = FoldIntoGroups(c.pairs, files, rows);
    ASSERT_EQ(groups.size(), c.files.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      EXPECT_EQ(groups[g].files, c.files[g]) << "group " << g;
      EXPECT_EQ(groups[g].rows, c.group_rows[g]) << "group " << g;
    }
  }
}

WorkingSets SetsOf(const std::vector<float>& ratings, const std::vector<PairEntry>& pairs) {
  WorkingSets sets;
  sets.files.resize(ratings.size());
  for (std::size_t i = 0; i < ratings.size(); ++i) sets.files[i].SetRating(ratings[i]);
  sets.pairs = pairs;
  for (std::size_t k = 0; k < pairs.size(); ++k) sets.rows.Add("row");
  return sets;
}

// Around the best: a file joins only when it is paired with the group's best file; the files
// left out form groups around the best of them, and one paired only with files of other groups
// stands alone.
TEST(FoldIntoGroups, AroundTheBestAChainComesApart) {
  const GroupsCase cases[] = {
      {.name = "copies all paired with the best stay one group",
       .ratings = {9, 5, 3},
       .pairs = {{0, 1}, {0, 2}, {1, 2}},
       .files = {{0, 1, 2}},
       .group_rows = {{0, 1, 2}}},
      {.name = "a chain a-b, b-c: c is no pair of a and stands alone",
       .ratings = {9, 5, 3},
       .pairs = {{0, 1}, {1, 2}},
       .files = {{0, 1}, {2}},
       .group_rows = {{0}, {}}},
      {.name = "a chain of five: the best takes its partner, the next best the rest's",
       .ratings = {9, 8, 7, 6, 5},
       .pairs = {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
       .files = {{0, 1}, {2, 3}, {4}},
       .group_rows = {{0}, {2}, {}}},
      {.name = "the best in the middle of the chain takes both ends",
       .ratings = {5, 9, 3},
       .pairs = {{0, 1}, {1, 2}},
       .files = {{1, 0, 2}},
       .group_rows = {{0, 1}}},
      {.name = "two copies of the best and a tail through the second",
       .ratings = {9, 8, 7, 6},
       .pairs = {{0, 1}, {0, 2}, {2, 3}, {1, 3}},
       .files = {{0, 1, 2}, {3}},
       .group_rows = {{0, 1}, {}}},
  };
  for (const GroupsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ResultGroup> groups =
        FoldIntoGroups(SetsOf(c.ratings, c.pairs), GroupFolding::kAroundBest);
    ASSERT_EQ(groups.size(), c.files.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      EXPECT_EQ(groups[g].files, c.files[g]) << "group " << g;
      EXPECT_EQ(groups[g].rows, c.group_rows[g]) << "group " << g;
    }
  }
}

// On random lists: every listed file lies in one group, every other file of a group is paired
// with its best, a group's rows are the pairs inside it, and a file stands alone only when
// none of its partners is the best of its group.
TEST(FoldIntoGroups, AroundTheBestEveryFileIsPairedWithItsBest) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    unsigned state = seed;
    const auto next = [&](unsigned bound) {
      state = state * 1103515245u + 12345u;
      return (state >> 16) % bound;
    };
    std::vector<float> ratings(40);
    for (float& rating : ratings) rating = static_cast<float>(next(20));
    std::vector<PairEntry> pairs;
    for (int i = 0; i < 70; ++i) {
      const auto a = static_cast<std::int32_t>(next(40));
      const auto b = static_cast<std::int32_t>(next(40));
      if (a != b) pairs.push_back({a, b});
    }
    const WorkingSets sets = SetsOf(ratings, pairs);
    const auto paired = [&](std::int32_t a, std::int32_t b) {
      for (const PairEntry& pair : pairs) {
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a))
          return true;
      }
      return false;
    };
    std::vector<int> group_of(ratings.size(), -1);
    std::size_t listed = 0;
    const std::vector<ResultGroup> groups = FoldIntoGroups(sets, GroupFolding::kAroundBest);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const ResultGroup& group = groups[g];
      for (std::size_t i = 0; i < group.files.size(); ++i) {
        ASSERT_EQ(group_of[group.files[i]], -1) << "seed " << seed;
        group_of[group.files[i]] = static_cast<int>(g);
        if (i > 0) {
          EXPECT_TRUE(paired(group.files[0], group.files[i])) << "seed " << seed;
        }
      }
      listed += group.files.size();
    }
    for (std::size_t row = 0; row < pairs.size(); ++row) {
      const PairEntry& pair = pairs[row];
      const int g = group_of[pair.first];
      const bool inside = g == group_of[pair.second];
      const std::vector<int>& rows = groups[static_cast<std::size_t>(g)].rows;
      EXPECT_EQ(std::find(rows.begin(), rows.end(), static_cast<int>(row)) != rows.end(), inside)
          << "seed " << seed;
    }
    std::size_t connected = 0;
    for (const ResultGroup& whole : FoldIntoGroups(sets)) connected += whole.files.size();
    EXPECT_EQ(listed, connected) << "seed " << seed;
  }
}

// Every file of a random pair list lies in exactly one group, and both files of every pair lie
// in the same one.
TEST(FoldIntoGroups, EveryPairLiesInsideOneGroup) {
  const unsigned seed = 20261214;
  unsigned state = seed;
  const auto next = [&](unsigned bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % bound;
  };
  std::vector<WorkingFile> files(60);
  for (WorkingFile& file : files) file.SetRating(static_cast<float>(next(10)));
  std::vector<PairEntry> pairs;
  for (int i = 0; i < 50; ++i) {
    const auto a = static_cast<std::int32_t>(next(60));
    const auto b = static_cast<std::int32_t>(next(60));
    if (a != b) pairs.push_back({a, b});
  }
  const std::vector<ResultGroup> groups =
      FoldIntoGroups(pairs, files, static_cast<int>(pairs.size()));
  std::vector<int> group_of(files.size(), -1);
  std::size_t rows = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    rows += groups[g].rows.size();
    for (std::size_t i = 0; i < groups[g].files.size(); ++i) {
      const std::int32_t file = groups[g].files[i];
      ASSERT_EQ(group_of[file], -1) << "seed " << seed;
      group_of[file] = static_cast<int>(g);
      if (i > 0) {
        EXPECT_GE(files[groups[g].files[i - 1]].Rating(), files[file].Rating()) << "seed " << seed;
      }
    }
  }
  EXPECT_EQ(rows, pairs.size()) << "seed " << seed;
  for (const PairEntry& pair : pairs) {
    EXPECT_NE(group_of[pair.first], -1) << "seed " << seed;
    EXPECT_EQ(group_of[pair.first], group_of[pair.second]) << "seed " << seed;
  }
}

// A chain a-b-c where each neighbour is close but c is far from a: the spread, measured from
// the best file, shows what the pairs alone hide.
TEST(GroupSpread, TheLargestDistanceFromTheBestFileOnTheDifferenceScale) {
  WorkingSets sets;
  for (const std::int32_t offset : {0, 9, 18}) {
    auto record = std::make_shared<CompactRecord>();
    record->Cells.fill(100);
    for (int k = 0; k < 100; ++k) record->Cells[k] += offset;  // offset x 100 from a flat grid
    sets.fingerprints.push_back(record);
    sets.files.push_back({.path = "/p/" + std::to_string(offset)});
  }
  EXPECT_EQ(GroupSpread({.files = {0, 1, 2}, .rows = {0, 1}}, sets), 18);
  EXPECT_EQ(GroupSpread({.files = {1, 0, 2}, .rows = {0, 1}}, sets), 9);
  EXPECT_EQ(GroupSpread({.files = {0, 1}, .rows = {0}}, sets), 9);
  sets.fingerprints[1]->Cells[0] += 1;  // 901 rounds up to 10
  EXPECT_EQ(GroupSpread({.files = {0, 1}, .rows = {0}}, sets), 10);
  EXPECT_EQ(GroupSpread({.files = {0, 7}, .rows = {0}}, sets), 0);  // no record
  EXPECT_EQ(GroupSpread({}, sets), 0);
}

}  // namespace
}  // namespace duovex
