/*
 * Splits the set-aside pairs in one pass into those that return to the results and those that keep
 * waiting. Each returning pair is appended to the pair list and the row list together, which keeps
 * row and pair indexes in step. The observer is told once, after all lists are final.
 */
#include "results/restored_pairs.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "results/result_list.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

// lstat doesn't follow links, so a symbolic link counts as present even when its target is gone.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

int RestorePairsOf(RunObserver& observer, WorkingSets& sets,
                   const std::vector<std::string>& restored_paths) {
  const std::set<std::string> restored(restored_paths.begin(), restored_paths.end());
  const auto file_count = static_cast<std::int64_t>(sets.files.size());
  const auto valid = [&](std::int32_t file) { return file >= 0 && file < file_count; };
  const auto path_of = [&](std::int32_t file) -> const std::string& {
    return sets.files[static_cast<std::size_t>(file)].path;
  };
  int added = 0;
  const int first_new = sets.rows.Count();
  std::vector<PairEntry> still_aside;
  for (const PairEntry& pair : sets.removed_pairs) {
    // Indexes are checked before path_of uses them. With A-B and A-C aside and only C still
    // removed, restoring A brings back A-B alone.
    const bool back =
        valid(pair.first) && valid(pair.second) &&
        (restored.contains(path_of(pair.first)) || restored.contains(path_of(pair.second))) &&
        Exists(path_of(pair.first)) && Exists(path_of(pair.second));
    if (!back) {
      still_aside.push_back(pair);
      continue;
    }
    // The same pair set aside twice (both files removed, then restored) comes back once.
    if (std::find(sets.pairs.begin(), sets.pairs.end(), pair) != sets.pairs.end()) continue;
    sets.pairs.push_back(pair);
    AddResultRow(sets, ResultLine(sets, pair));
    ++added;
  }
  sets.removed_pairs = std::move(still_aside);
  if (added > 0) observer.RowsChanged(sets.rows, RowsChange::kAppended, first_new);
  return added;
}

}  // namespace duovex
