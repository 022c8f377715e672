#pragma once
// The protected folders: files under them are never removed. An entry covers the files right
// inside it, and with its check mark also those in all its subfolders, as the other folder
// lists count their entries. A folder is judged by what it is, not by how its path is spelt:
// the file's folder and each folder above it (links resolved) are compared with each protected
// folder by device and inode, so a link, a bind mount, "..", a trailing separator or a relative
// entry opens no way around it. The spelling is compared as well, for an entry whose folder
// does not exist (yet).

#include <sys/types.h>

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
  struct Identity {
    dev_t device;
    ino_t inode;
    bool checked;
  };

  bool CoversLiterally(const std::string& file) const;

  std::vector<FolderEntry> entries_;  // as given, then each with its links resolved
  std::vector<Identity> identities_;  // of the entries whose folder exists
};

}  // namespace duovex
