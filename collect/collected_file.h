#pragma once
// One path found by the folder walk, with what the walk learned about its directory entry for
// free, so that paths of one file can be told apart without a stat per file.

#include <cstdint>
#include <string>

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

}  // namespace duovex
