#include "results/result_groups.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <unordered_map>

namespace duovex {
namespace {

// Union-find over the files that appear in the list, each known by its order of appearance.
class Components {
 public:
  int Add() {
    parent_.push_back(static_cast<int>(parent_.size()));
    return parent_.back();
  }
  int Root(int item) {
    while (parent_[item] != item) {
      parent_[item] = parent_[parent_[item]];
      item = parent_[item];
    }
    return item;
  }
  // The earlier root stays the root, so a group's root is its first file.
  void Join(int a, int b) {
    a = Root(a);
    b = Root(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent_[b] = a;
  }

 private:
  std::vector<int> parent_;
};

}  // namespace

std::vector<ResultGroup> FoldIntoGroups(const std::vector<PairEntry>& pairs,
                                        const std::vector<WorkingFile>& files, int row_count) {
  const int rows = std::min(row_count, static_cast<int>(pairs.size()));
  const auto valid = [&](std::int32_t file) {
    return file >= 0 && static_cast<std::size_t>(file) < files.size();
  };
  std::unordered_map<std::int32_t, int> order;  // file -> order of appearance
  std::vector<std::int32_t> appearing;
  Components components;
  const auto item_of = [&](std::int32_t file) {
    const auto [at, added] = order.try_emplace(file, 0);
    if (added) {
      at->second = components.Add();
      appearing.push_back(file);
    }
    return at->second;
  };
  for (int row = 0; row < rows; ++row) {
    const PairEntry& pair = pairs[static_cast<std::size_t>(row)];
    if (!valid(pair.first) || !valid(pair.second) || pair.decided != 0) continue;
    // In turn: the first file of a row appears before its second.
    const int first = item_of(pair.first);
    const int second = item_of(pair.second);
    components.Join(first, second);
  }

  // Groups numbered by their root, which is their first file: the order of their first row.
  std::unordered_map<int, std::size_t> group_of_root;
  std::vector<ResultGroup> groups;
  for (std::size_t item = 0; item < appearing.size(); ++item) {
    const int root = components.Root(static_cast<int>(item));
    const auto [at, added] = group_of_root.try_emplace(root, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].files.push_back(appearing[item]);
  }
  for (int row = 0; row < rows; ++row) {
    const PairEntry& pair = pairs[static_cast<std::size_t>(row)];
    if (!valid(pair.first) || !valid(pair.second) || pair.decided != 0) continue;
    groups[group_of_root.at(components.Root(order.at(pair.first)))].rows.push_back(row);
  }
  for (ResultGroup& group : groups) {
    // Stable: files of equal rating keep their order of appearance.
    std::stable_sort(group.files.begin(), group.files.end(), [&](std::int32_t a, std::int32_t b) {
      return files[static_cast<std::size_t>(a)].Rating() >
             files[static_cast<std::size_t>(b)].Rating();
    });
  }
  return groups;
}

std::vector<ResultGroup> FoldIntoGroups(const WorkingSets& sets) {
  return FoldIntoGroups(sets.pairs, sets.files, sets.rows.Count());
}

std::int64_t GroupSpread(const ResultGroup& group, const WorkingSets& sets) {
  const auto record_of = [&](std::int32_t file) -> const FingerprintRecord* {
    if (file < 0 || static_cast<std::size_t>(file) >= sets.fingerprints.size()) return nullptr;
    return sets.fingerprints[static_cast<std::size_t>(file)].get();
  };
  if (group.files.empty()) return 0;
  const FingerprintRecord* best = record_of(group.files.front());
  if (best == nullptr) return 0;
  std::int64_t widest = 0;
  for (std::size_t i = 1; i < group.files.size(); ++i) {
    const FingerprintRecord* other = record_of(group.files[i]);
    if (other == nullptr) continue;
    std::int64_t distance = 0;
    for (int k = 0; k < kCellCount; ++k) {
      distance += std::llabs(static_cast<std::int64_t>(best->Cells[k]) - other->Cells[k]);
    }
    widest = std::max(widest, distance);
  }
  return (widest + 99) / 100;
}

}  // namespace duovex
