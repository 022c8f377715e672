#pragma once
// The protected folders: files under them are never removed. An entry covers the files right
// inside it, and with its check mark also those in all its subfolders, as the other folder
// lists count their entries. A file is judged by its path as written and by its path with links
// resolved, so a link into a protected folder does not open a way around it.

#include <string>
#include <vector>

#include "core/folder_list.h"

namespace duovex {

class ProtectedFolders {
 public:
  ProtectedFolders() = default;
  explicit ProtectedFolders(const std::vector<FolderEntry>& entries);

  bool empty() const { return entries_.empty(); }
  bool Covers(const std::string& file) const;

 private:
  bool CoversLiterally(const std::string& file) const;

  std::vector<FolderEntry> entries_;  // as given, then each with its links resolved
};

}  // namespace duovex
