#include "collect/file_identity.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace duovex {
namespace {

using Identity = std::pair<dev_t, ino_t>;

// Among the paths of one file, the entry to keep: a path whose own directory entry is the file
// rather than a symbolic link to it (so what the user deletes or moves is the file itself and
// not a link), the first in list order among those. Sorted input makes the choice repeatable.
std::size_t ChooseKept(const std::vector<CollectedFile>& files,
                       const std::vector<std::size_t>& same_file) {
  for (std::size_t index : same_file) {
    if (!files[index].is_link) return index;
  }
  return same_file.front();
}

// Resolves one group of entries that share an inode hint; marks the losers in `drop`.
void ResolveGroup(std::vector<CollectedFile>& files, const std::vector<std::size_t>& group,
                  std::vector<bool>& drop) {
  std::map<Identity, std::vector<std::size_t>> by_identity;
  for (std::size_t index : group) {
    struct stat st;
    // A path that cannot be examined now is left alone; loading it decides its fate.
    if (::stat(files[index].path.c_str(), &st) != 0) continue;
    by_identity[{st.st_dev, st.st_ino}].push_back(index);
  }
  for (const auto& [identity, same_file] : by_identity) {
    if (same_file.size() < 2) continue;
    const std::size_t kept = ChooseKept(files, same_file);
    std::int32_t strongest = files[kept].tag;
    for (std::size_t index : same_file) {
      strongest = std::max(strongest, files[index].tag);
      if (index != kept) drop[index] = true;
    }
    files[kept].tag = strongest;
  }
}

}  // namespace

void KeepOnePathPerFile(std::vector<CollectedFile>& files) {
  // Two paths of one file share the inode number of the listing (a link's hint is its target's
  // number), so only entries whose hints collide are stat'ed. Hints alone do not decide: the
  // same number on two devices, or a file system that reports one placeholder number for every
  // entry, only costs those stats.
  std::vector<std::size_t> order;
  order.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].inode_known) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return files[a].inode_hint < files[b].inode_hint;
  });

  std::vector<bool> drop(files.size(), false);
  std::vector<std::size_t> group;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start + 1;
    while (end < order.size() && files[order[end]].inode_hint == files[order[start]].inode_hint) {
      ++end;
    }
    if (end - start >= 2) {
      group.assign(order.begin() + start, order.begin() + end);
      ResolveGroup(files, group, drop);
    }
    start = end;
  }

  std::size_t kept = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (drop[i]) continue;
    if (kept != i) files[kept] = std::move(files[i]);
    ++kept;
  }
  files.resize(kept);
}

}  // namespace duovex
