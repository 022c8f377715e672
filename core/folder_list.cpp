#include "core/folder_list.h"

#include <algorithm>

#include "core/path_order.h"

namespace duovex {

int FolderList::Add(const std::string& path, bool checked) {
  auto it = std::upper_bound(
      entries_.begin(), entries_.end(), path,
      [](const std::string& p, const FolderEntry& e) { return LessFolded(p, e.path); });
  const int index = static_cast<int>(it - entries_.begin());
  entries_.insert(it, FolderEntry{path, checked});
  if (selected_ >= index) ++selected_;
  return index;
}

void FolderList::Delete(int index) {
  entries_.erase(entries_.begin() + index);
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
}

}  // namespace duovex
