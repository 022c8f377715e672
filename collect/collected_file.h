#pragma once
// One path found by the folder walk, with what the walk learned about its directory entry for
// free, so that paths of one file can be told apart without a stat per file.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace duovex {

struct CollectedFile {
  std::string path;
  std::int32_t tag = 0;
  // The inode number from the directory listing (or from stat for a symbolic link, so it names
  // the link's target). Two paths of one file always share it; only entries that share it need
  // a stat to find out whether they are the same file.
  std::uint64_t inode_hint = 0;
  bool inode_known = false;
  bool is_link = false;  // the path's own directory entry is a symbolic link
};

// Everything the walk found. A deque grows without moving what it holds, so the list views
// below can point into it, and a large walk never pays for copying a doubled array.
using CollectedFiles = std::deque<CollectedFile>;
// The working file list while it is sorted and merged: entries of a CollectedFiles.
using CollectedList = std::vector<CollectedFile*>;

}  // namespace duovex
