/*
 * Keeps folder entries sorted by path under LessFolded, with selected_ following its entry through
 * every insertion and removal; -1 means none is selected. Add's binary search relies on that
 * order.
 */
#include "core/folder_list.h"

#include <algorithm>
#include <iterator>

#include "core/path_order.h"

namespace duovex {

int FolderList::Add(const std::string& path, bool checked) {
  // Finds the place after any equal paths, so a duplicate is kept and lands behind the earlier
  // one.
  auto it = std::upper_bound(
      entries_.begin(), entries_.end(), path,
      [](const std::string& p, const FolderEntry& e) { return LessFolded(p, e.path); });
  const int index = static_cast<int>(it - entries_.begin());
  entries_.insert(it, FolderEntry{path, checked});
  // With selected_ 2, inserting at 2 pushes the selected entry to 3; -1 stays, as index is never
  // negative.
  if (selected_ >= index) ++selected_;
  return index;
}

void FolderList::AddAll(std::vector<FolderEntry> entries) {
  const std::size_t before = entries_.size();
  entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()),
                  std::make_move_iterator(entries.end()));
  // Stable: entries that compare equal keep their order, old ones before new ones, which is
  // where Add's insertion after equal entries puts each.
  std::vector<std::size_t> order(entries_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return LessFolded(entries_[a].path, entries_[b].path);
  });
  std::vector<FolderEntry> sorted;
  sorted.reserve(entries_.size());
  int selected = -1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // order[k] is an entry's old index: with selected_ 1 and order {2, 0, 1}, the selection moves
    // to 2.
    if (selected_ >= 0 && order[k] == static_cast<std::size_t>(selected_) && order[k] < before) {
      selected = static_cast<int>(k);
    }
    sorted.push_back(std::move(entries_[order[k]]));
  }
  entries_ = std::move(sorted);
  selected_ = selected;
}

// Needs a valid index. Deleting the selected entry selects no neighbour.
void FolderList::Delete(int index) {
  entries_.erase(entries_.begin() + index);
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
}

}  // namespace duovex
