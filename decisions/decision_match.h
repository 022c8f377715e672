#pragma once
// Which pairs of a run the decisions cover. A "Not a duplicate" decision covers a pair of two of
// its files with different bytes (two files with the same bytes are duplicates whatever was
// decided). A "Keep all" decision covers a pair of two of its files (the same bytes twice only
// when it names them twice), unless the run has an uncovered pair with one of its files: then a
// new file joined the group, and the whole group is shown again with it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/working_sets.h"
#include "decisions/decision.h"

namespace duovex {

struct ContentHash {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const ContentHash&) const = default;
  auto operator<=>(const ContentHash&) const = default;
};

// The 32 hex digits the content hash is written in; nothing for any other text.
std::optional<ContentHash> ParseContentHash(const std::string& hex);

struct ContentHashOrder {
  std::size_t operator()(const ContentHash& hash) const {
    return static_cast<std::size_t>(hash.low ^ (hash.high * 0x9e3779b97f4a7c15ULL));
  }
};

class DecisionIndex {
 public:
  explicit DecisionIndex(const DecisionBook& book);

  bool Empty() const { return kinds_.empty(); }
  // Whether a decided file has this size: only files of such sizes need their bytes hashed.
  bool SizeDecided(std::int64_t size) const { return sizes_.contains(size); }

  // For each pair: kDecidedNotDuplicate, kDecidedKeepAll or 0. `hash_of` gives a file's content
  // hash (nothing when unreadable) and is asked only about files of a decided size, `size_of`
  // gives any file's size.
  using HashOf = std::function<std::optional<ContentHash>(std::int32_t file)>;
  using SizeOf = std::function<std::int64_t(std::int32_t file)>;
  std::vector<std::uint8_t> Mark(const std::vector<PairEntry>& pairs, const SizeOf& size_of,
                                 const HashOf& hash_of) const;

 private:
  bool Covers(std::uint32_t decision, const ContentHash& a, const ContentHash& b) const;

  std::vector<DecisionKind> kinds_;
  std::vector<std::vector<ContentHash>> hashes_;  // per decision, sorted
  std::unordered_map<ContentHash, std::vector<std::uint32_t>, ContentHashOrder> decisions_of_;
  std::unordered_set<std::int64_t> sizes_;
};

}  // namespace duovex
