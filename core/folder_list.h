#pragma once
// A folder list of the Folders page: folder paths with a check mark ("with subfolders"), kept
// sorted by the case-folded path order the way the sorted check-list control keeps them. The
// editing rules (adding with the covering test, dropping nested entries, deleting the
// selection) live in collect/folder_list_editing.h.

#include <string>
#include <vector>

namespace duovex {

struct FolderEntry {
  std::string path;
  bool checked = false;
  bool operator==(const FolderEntry&) const = default;
};

class FolderList {
 public:
  // Inserts at the sorted position (after entries that compare equal) and returns the index.
  int Add(const std::string& path, bool checked = false);
  // The same as Add of each entry in turn (the same order, the selection kept on its entry),
  // with one sort instead of an insertion each.
  void AddAll(std::vector<FolderEntry> entries);
  // The same as Delete of each entry for which `doomed` holds, in one pass.
  template <typename Predicate>
  void DeleteWhere(Predicate doomed) {
    std::size_t kept = 0;
    int selected = selected_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (doomed(static_cast<int>(i), entries_[i])) {
        if (selected_ == static_cast<int>(i)) selected = -1;
        if (selected_ > static_cast<int>(i) && selected >= 0) --selected;
        continue;
      }
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
    entries_.resize(kept);
    selected_ = selected;
  }
  void Delete(int index);
  void Clear() {
    entries_.clear();
    selected_ = -1;
  }

  int Count() const { return static_cast<int>(entries_.size()); }
  const FolderEntry& at(int index) const { return entries_.at(index); }
  void SetChecked(int index, bool checked) { entries_.at(index).checked = checked; }
  const std::vector<FolderEntry>& entries() const { return entries_; }

  // Selected row, -1 when none.
  int selected() const { return selected_; }
  void Select(int index) { selected_ = index; }

 private:
  std::vector<FolderEntry> entries_;
  int selected_ = -1;
};

}  // namespace duovex
