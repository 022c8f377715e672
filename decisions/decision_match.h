#pragma once
// Which pairs of a run the decisions cover. A "Not a duplicate" decision covers a pair of two of
// its files with different bytes (two files with the same bytes are duplicates whatever was
// decided). A "Keep all" decision covers a pair of two of its files (the same bytes twice only
// when it names them twice), unless the run has an uncovered pair with one of its files: then a
// new file joined the group, and the whole group is shown again with it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/working_sets.h"
#include "decisions/decision.h"
#include "decisions/decision_file.h"

namespace duovex {

struct ContentHash {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const ContentHash&) const = default;
  auto operator<=>(const ContentHash&) const = default;
};

// The 32 hex digits the content hash is written in; nothing for any other text.
std::optional<ContentHash> ParseContentHash(std::string_view hex);

// Flat sorted arrays rather than hash maps of lists: a run over a hundred thousand decisions
// builds and drops it in a few sorts, without an allocation per decision.
class DecisionIndex {
 public:
  // Whether a file of this size is among those a run asks about: a decision with no such file
  // cannot cover a pair of the run, nor open again, so the index leaves it out. Nothing: all.
  using SizeWanted = std::function<bool(std::int64_t size)>;

  DecisionIndex() = default;
  explicit DecisionIndex(const DecisionBook& book, const SizeWanted& wanted = {});
  // Straight from Data/Decisions, without the decisions themselves (their paths and times): what
  // a run needs. `scan` gets the file's warnings. Throws IoError as ReadDecisions.
  static DecisionIndex FromFile(const std::string& path, DecisionsScan& scan,
                                const SizeWanted& wanted = {});

  bool Empty() const { return kinds_.empty(); }
  // Whether a decided file has this size: only files of such sizes need their bytes hashed.
  bool SizeDecided(std::int64_t size) const {
    return std::binary_search(sizes_.begin(), sizes_.end(), size);
  }

  // For each pair: kDecidedNotDuplicate, kDecidedKeepAll or 0. `hash_of` gives a file's content
  // hash (nothing when unreadable) and is asked only about files of a decided size, `size_of`
  // gives any file's size.
  using HashOf = std::function<std::optional<ContentHash>(std::int32_t file)>;
  using SizeOf = std::function<std::int64_t(std::int32_t file)>;
  // The files of `pairs` Mark will ask `hash_of` about, each once, in order of first mention: a
  // caller may hash them all beforehand, side by side.
  std::vector<std::int32_t> FilesToHash(const std::vector<PairEntry>& pairs,
                                        const SizeOf& size_of) const;
  std::vector<std::uint8_t> Mark(const std::vector<PairEntry>& pairs, const SizeOf& size_of,
                                 const HashOf& hash_of) const;

 private:
  // One decision's hashes (hashes_ is reordered per decision when sealed) and sizes.
  void Add(DecisionKind kind, std::vector<ContentHash>& hashes,
           const std::vector<std::int64_t>& sizes);
  void Seal();
  bool Covers(std::uint32_t decision, const ContentHash& a, const ContentHash& b) const;
  // The decisions naming `hash`, ascending.
  std::span<const std::pair<ContentHash, std::uint32_t>> DecisionsOf(const ContentHash& hash) const;

  std::vector<DecisionKind> kinds_;
  std::vector<std::uint32_t> starts_ = {0};  // decision d's hashes: [starts_[d], starts_[d+1])
  std::vector<ContentHash> hashes_;          // sorted within each decision
  std::vector<std::pair<ContentHash, std::uint32_t>> by_hash_;  // sorted, no repeats
  std::vector<std::int64_t> sizes_;                             // sorted, no repeats
};

}  // namespace duovex
