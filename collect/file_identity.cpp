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
std::size_t ChooseKept(const CollectedList& list, const std::vector<std::size_t>& same_file) {
  for (std::size_t position : same_file) {
    if (!list[position]->is_link) return position;
  }
  return same_file.front();
}

// Settles one group of entries that share an inode hint; marks the losers in `drop`.
void ResolveGroup(const CollectedList& list, const std::vector<std::size_t>& group,
                  std::vector<bool>& drop) {
  std::map<Identity, std::vector<std::size_t>> by_identity;
  for (std::size_t position : group) {
    struct stat st;
    // A path that cannot be examined now is left alone; loading it decides its fate.
    if (::stat(list[position]->path.c_str(), &st) != 0) continue;
    by_identity[{st.st_dev, st.st_ino}].push_back(position);
  }
  for (const auto& [identity, same_file] : by_identity) {
    if (same_file.size() < 2) continue;
    const std::size_t kept = ChooseKept(list, same_file);
    std::int32_t strongest = list[kept]->tag;
    for (std::size_t position : same_file) {
      strongest = std::max(strongest, list[position]->tag);
      if (position != kept) drop[position] = true;
    }
    list[kept]->tag = strongest;
  }
}

}  // namespace

void KeepOnePathPerFile(CollectedList& list) {
  // Two paths of one file share the inode number of the listing (a link's hint is its target's
  // number), so only entries whose hints collide are stat'ed. Hints alone do not decide: the
  // same number on two devices, or a file system that reports one placeholder number for every
  // entry, only costs those stats.
  std::vector<std::pair<std::uint64_t, std::size_t>> by_hint;  // hint, position in the list
  by_hint.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i]->inode_known) by_hint.emplace_back(list[i]->inode_hint, i);
  }
  // Pairs sort by hint, then by position, so each group lists its entries in list order.
  std::sort(by_hint.begin(), by_hint.end());

  std::vector<bool> drop(list.size(), false);
  std::vector<std::size_t> group;
  for (std::size_t start = 0; start < by_hint.size();) {
    std::size_t end = start + 1;
    while (end < by_hint.size() && by_hint[end].first == by_hint[start].first) ++end;
    if (end - start >= 2) {
      group.clear();
      for (std::size_t k = start; k < end; ++k) group.push_back(by_hint[k].second);
      ResolveGroup(list, group, drop);
    }
    start = end;
  }

  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!drop[i]) list[kept++] = list[i];
  }
  list.resize(kept);
}

}  // namespace duovex
