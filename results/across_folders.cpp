/*
 * Compares the parent folders of each pair's two files as plain text and erases, in place, the
 * pairs where they match.
 */
#include "results/across_folders.h"

#include <string_view>

namespace duovex {
namespace {

// A path without a slash gives an empty folder, so two bare names count as sharing one.
std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

void DropPairsWithinFolders(WorkingSets& sets) {
  const auto count = static_cast<std::int64_t>(sets.files.size());
  std::erase_if(sets.pairs, [&](const PairEntry& pair) {
    if (pair.first < 0 || pair.second < 0 || pair.first >= count || pair.second >= count) {
      return false;
    }
    return FolderOf(sets.files[static_cast<std::size_t>(pair.first)].path) ==
           FolderOf(sets.files[static_cast<std::size_t>(pair.second)].path);
  });
}

}  // namespace duovex
