#include "results/restored_pairs.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "core/remote_path.h"
#include "results/result_list.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

// Another machine's file is never looked at here: it stands as its bundle described it.
bool Exists(const std::string& path) {
  if (IsRemotePath(path)) return true;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

int RestorePairsOf(RunObserver& observer, WorkingSets& sets,
                   const std::vector<std::string>& restored_paths) {
  const std::set<std::string> restored(restored_paths.begin(), restored_paths.end());
  const auto path_of = [&](std::int32_t file) -> const std::string& {
    return sets.FileAt(file)->path;
  };
  // The pairs already listed, looked up once each rather than by a walk of the list per pair:
  // an undo of a bulk removal brings back as many pairs as the list holds.
  using Key = std::tuple<std::int32_t, std::int32_t, std::uint8_t>;
  const auto key_of = [](const PairEntry& pair) {
    return Key{pair.first, pair.second, pair.tolerance};
  };
  std::set<Key> listed;
  for (const PairEntry& pair : sets.pairs) listed.insert(key_of(pair));
  int added = 0;
  const int first_new = sets.rows.Count();
  std::vector<PairEntry> still_aside;
  for (const PairEntry& pair : sets.removed_pairs) {
    const bool back =
        sets.FileAt(pair.first) != nullptr && sets.FileAt(pair.second) != nullptr &&
        (restored.contains(path_of(pair.first)) || restored.contains(path_of(pair.second))) &&
        Exists(path_of(pair.first)) && Exists(path_of(pair.second));
    if (!back) {
      still_aside.push_back(pair);
      continue;
    }
    // The same pair set aside twice (both files removed, then restored) comes back once.
    if (!listed.insert(key_of(pair)).second) continue;
    sets.pairs.push_back(pair);
    AddResultRow(sets, ResultLine(sets, pair));
    ++added;
  }
  sets.removed_pairs = std::move(still_aside);
  if (added > 0) observer.RowsChanged(sets.rows, RowsChange::kAppended, first_new);
  return added;
}

}  // namespace duovex
