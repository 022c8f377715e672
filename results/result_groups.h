#pragma once
// The result list folded into groups: pairs that share a file belong to one group (the
// connected parts of the graph whose edges are the listed pairs), so a set of fourteen variants
// is one group of fourteen files instead of up to ninety-one rows.

#include <cstdint>
#include <vector>

#include "core/working_sets.h"

namespace duovex {

struct ResultGroup {
  // Working-file-list indexes, best first: by the rating the results phase gave (higher
  // first), files of equal rating in the order they first appear in the list.
  std::vector<std::int32_t> files;
  std::vector<int> rows;  // the result-list rows whose pairs lie in the group, ascending
};

// The groups of the first `row_count` pairs, in the order of their first row. Pairs that name
// a file outside the file list are left out, and so are pairs a decision covers (shown in the
// list while decided pairs are shown, but never part of a group Keep best works on).
std::vector<ResultGroup> FoldIntoGroups(const std::vector<PairEntry>& pairs,
                                        const std::vector<WorkingFile>& files, int row_count);
// The groups of the result list as it stands.
std::vector<ResultGroup> FoldIntoGroups(const WorkingSets& sets);

// How pairs make groups. kConnected: every file reachable through pairs joins (a chain of
// similar files may link pictures that are nothing alike). kAroundBest: a file joins a group
// only when it is paired with the group's best file; the files a group leaves out form groups
// of their own around the best of them, in turn, and a file paired only with files of other
// groups is a group of one (nothing of it is removed by Keep best).
enum class GroupFolding { kConnected, kAroundBest };
std::vector<ResultGroup> FoldIntoGroups(const WorkingSets& sets, GroupFolding folding);

// How tight a group is: the largest grid distance between its best file and another of its
// files, divided by 100 and rounded up, so that it reads on the scale of the Difference
// setting (a pair is similar within Difference x 100). A group whose spread exceeds Difference
// holds files that are only chained to its best file through others. 0 for a group of files
// without records.
std::int64_t GroupSpread(const ResultGroup& group, const WorkingSets& sets);

}  // namespace duovex
