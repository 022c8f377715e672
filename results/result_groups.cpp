#include "results/result_groups.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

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

namespace {

// One connected group split around its best files: the best takes its partners, then the best
// of the files left takes its partners among those left, and so on. Linear in the group's
// pairs, so a chain of thousands of files splits at once.
void SplitAroundBest(const ResultGroup& group, const std::vector<PairEntry>& pairs,
                     std::vector<ResultGroup>& out) {
  std::unordered_map<std::int32_t, int> local;  // file -> its place in group.files (best first)
  local.reserve(group.files.size());
  for (std::size_t i = 0; i < group.files.size(); ++i) {
    local.emplace(group.files[i], static_cast<int>(i));
  }
  const std::size_t n = group.files.size();
  // Each file's rows, as (row, partner) lists laid end to end.
  std::vector<int> start(n + 1, 0);
  for (int row : group.rows) {
    const PairEntry& pair = pairs[static_cast<std::size_t>(row)];
    ++start[static_cast<std::size_t>(local.at(pair.first)) + 1];
    ++start[static_cast<std::size_t>(local.at(pair.second)) + 1];
  }
  for (std::size_t i = 1; i <= n; ++i) start[i] += start[i - 1];
  std::vector<std::pair<int, int>> links(static_cast<std::size_t>(start[n]));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int row : group.rows) {
    const PairEntry& pair = pairs[static_cast<std::size_t>(row)];
    const int a = local.at(pair.first);
    const int b = local.at(pair.second);
    links[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++)] = {row, b};
    links[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = {row, a};
  }
  std::vector<int> owner(n, -1);  // the split group each file went to
  for (std::size_t best = 0; best < n; ++best) {
    if (owner[best] >= 0) continue;
    const int id = static_cast<int>(out.size());
    out.emplace_back();
    ResultGroup& split = out.back();
    owner[best] = id;
    split.files.push_back(group.files[best]);
    for (int k = start[best]; k < start[best + 1]; ++k) {
      const int partner = links[static_cast<std::size_t>(k)].second;
      if (owner[static_cast<std::size_t>(partner)] >= 0) continue;
      owner[static_cast<std::size_t>(partner)] = id;
      split.files.push_back(group.files[static_cast<std::size_t>(partner)]);
    }
    // Best first, as in the whole group: the partners in the group's order.
    std::sort(split.files.begin() + 1, split.files.end(),
              [&](std::int32_t a, std::int32_t b) { return local.at(a) < local.at(b); });
  }
  // A row belongs to the split group that holds both its files.
  for (int row : group.rows) {
    const PairEntry& pair = pairs[static_cast<std::size_t>(row)];
    const int a = owner[static_cast<std::size_t>(local.at(pair.first))];
    if (a == owner[static_cast<std::size_t>(local.at(pair.second))]) {
      out[static_cast<std::size_t>(a)].rows.push_back(row);
    }
  }
}

}  // namespace

std::vector<ResultGroup> FoldIntoGroups(const WorkingSets& sets, GroupFolding folding) {
  std::vector<ResultGroup> connected = FoldIntoGroups(sets);
  if (folding == GroupFolding::kConnected) return connected;
  std::vector<ResultGroup> groups;
  groups.reserve(connected.size());
  for (ResultGroup& group : connected) {
    // Most groups are sets of copies, each paired with the best: nothing to split.
    const std::int32_t best = group.files.front();
    std::unordered_set<std::int32_t> with_best;
    for (int row : group.rows) {
      const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
      if (pair.first == best) with_best.insert(pair.second);
      if (pair.second == best) with_best.insert(pair.first);
    }
    if (with_best.size() + 1 == group.files.size()) {
      groups.push_back(std::move(group));
    } else {
      SplitAroundBest(group, sets.pairs, groups);
    }
  }
  return groups;
}

std::int64_t GroupSpread(const ResultGroup& group, const WorkingSets& sets) {
  const auto record_of = [&](std::int32_t file) -> const CompactRecord* {
    if (file < 0 || static_cast<std::size_t>(file) >= sets.fingerprints.size()) return nullptr;
    return sets.fingerprints[static_cast<std::size_t>(file)].get();
  };
  if (group.files.empty()) return 0;
  const CompactRecord* best = record_of(group.files.front());
  if (best == nullptr) return 0;
  std::int64_t widest = 0;
  for (std::size_t i = 1; i < group.files.size(); ++i) {
    const CompactRecord* other = record_of(group.files[i]);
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
