/*
 * Turns decisions into sorted arrays and marks the pairs of a run that they cover. Adding fills
 * the arrays and sealing sorts them; the lookups are binary searches, so they hold only after
 * sealing. A query narrows in steps: a file's size tells whether its hash is needed, the hash
 * gives the numbers of the decisions naming it, and a decision's own range of hashes tells whether
 * it covers both sides of a pair.
 */
#include "decisions/decision_match.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace duovex {

std::optional<ContentHash> ParseContentHash(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  ContentHash hash;
  for (const auto& [part, offset] :
       {std::pair{&hash.high, std::size_t{0}}, std::pair{&hash.low, std::size_t{16}}}) {
    const char* begin = hex.data() + offset;
    const auto [end, error] = std::from_chars(begin, begin + 16, *part, 16);
    // Parsing stops at the first character that is not a hex digit without reporting an error, so
    // the end must be checked as well. Sixteen digits just fill 64 bits and cannot overflow.
    if (error != std::errc() || end != begin + 16) return std::nullopt;
  }
  return hash;
}

// Appends one decision, whose number is its place in kinds_. Decisions with 3 and then 2 hashes
// leave starts_ as {0, 3, 5}, so decision 1 owns hashes_[3] and hashes_[4]. `hashes` is sorted in
// place and no longer lines up with `sizes`, which are only looked up by themselves.
void DecisionIndex::Add(DecisionKind kind, std::vector<ContentHash>& hashes,
                        const std::vector<std::int64_t>& sizes) {
  // With fewer than two readable hashes no pair can be covered; leaving before the first push
  // keeps the arrays in step.
  if (hashes.size() < 2) return;
  std::sort(hashes.begin(), hashes.end());
  const auto number = static_cast<std::uint32_t>(kinds_.size());
  kinds_.push_back(kind);
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    // A hash named twice is listed once here, but both copies stay in hashes_, where Covers counts
    // them.
    if (i == 0 || hashes[i] != hashes[i - 1]) by_hash_.emplace_back(hashes[i], number);
  }
  hashes_.insert(hashes_.end(), hashes.begin(), hashes.end());
  starts_.push_back(static_cast<std::uint32_t>(hashes_.size()));
  sizes_.insert(sizes_.end(), sizes.begin(), sizes.end());
}

void DecisionIndex::Seal() {
  // Pairs sort by hash and then by number, which puts the decisions of one hash side by side in
  // ascending order.
  std::sort(by_hash_.begin(), by_hash_.end());
  std::sort(sizes_.begin(), sizes_.end());
  sizes_.erase(std::unique(sizes_.begin(), sizes_.end()), sizes_.end());
}

namespace {

// Adds the decision of `files` (DecidedFile or DecisionLineView::File) when one of its sizes is
// wanted; the hashes are parsed only then.
template <typename Files, typename AddTo>
void AddWanted(const Files& files, const DecisionIndex::SizeWanted& wanted,
               std::vector<ContentHash>& hashes, std::vector<std::int64_t>& sizes, AddTo add) {
  if (wanted && std::none_of(files.begin(), files.end(),
                             [&](const auto& file) { return wanted(file.size); })) {
    return;
  }
  // The caller's two vectors are reused from decision to decision, so they must be emptied first.
  hashes.clear();
  sizes.clear();
  for (const auto& file : files) {
    if (const auto hash = ParseContentHash(file.hash)) hashes.push_back(*hash);
    sizes.push_back(file.size);
  }
  add();
}

}  // namespace

DecisionIndex::DecisionIndex(const DecisionBook& book, const SizeWanted& wanted) {
  std::vector<ContentHash> hashes;
  std::vector<std::int64_t> sizes;
  for (const Decision& decision : book.decisions) {
    AddWanted(decision.files, wanted, hashes, sizes, [&] { Add(decision.kind, hashes, sizes); });
  }
  Seal();
}

DecisionIndex DecisionIndex::FromFile(const std::string& path, DecisionsScan& scan,
                                      const SizeWanted& wanted) {
  DecisionIndex index;
  std::vector<ContentHash> hashes;
  std::vector<std::int64_t> sizes;
  scan = ScanDecisionsFile(path, [&](const DecisionLineView& view) {
    AddWanted(view.files, wanted, hashes, sizes, [&] { index.Add(view.kind, hashes, sizes); });
  });
  index.Seal();
  return index;
}

std::span<const std::pair<ContentHash, std::uint32_t>> DecisionIndex::DecisionsOf(
    const ContentHash& hash) const {
  const auto first = std::lower_bound(by_hash_.begin(), by_hash_.end(), hash,
                                      [](const std::pair<ContentHash, std::uint32_t>& entry,
                                         const ContentHash& h) { return entry.first < h; });
  auto last = first;
  while (last != by_hash_.end() && last->first == hash) ++last;
  return {first, last};
}

// With hashes {A, A, B}, a "Keep all" decision covers A with A and A with B, but not B with B,
// which it names once.
bool DecisionIndex::Covers(std::uint32_t decision, const ContentHash& a,
                           const ContentHash& b) const {
  const auto begin = hashes_.begin() + starts_[decision];
  const auto end = hashes_.begin() + starts_[decision + 1];
  if (a == b) {
    if (kinds_[decision] == DecisionKind::kNotDuplicate) return false;
    const auto [first, last] = std::equal_range(begin, end, a);
    return last - first >= 2;
  }
  return std::binary_search(begin, end, a) && std::binary_search(begin, end, b);
}

std::vector<std::int32_t> DecisionIndex::FilesToHash(const std::vector<PairEntry>& pairs,
                                                     const SizeOf& size_of) const {
  std::vector<std::int32_t> files;
  if (Empty()) return files;
  std::unordered_map<std::int32_t, bool> seen;
  for (const PairEntry& pair : pairs) {
    for (const std::int32_t file : {pair.first, pair.second}) {
      // The size is asked only at a file's first mention. An equal size may be chance; the hash
      // settles that later.
      if (seen.try_emplace(file, true).second && SizeDecided(size_of(file))) files.push_back(file);
    }
  }
  return files;
}

std::vector<std::uint8_t> DecisionIndex::Mark(const std::vector<PairEntry>& pairs,
                                              const SizeOf& size_of, const HashOf& hash_of) const {
  std::vector<std::uint8_t> marks(pairs.size(), 0);
  if (Empty()) return marks;
  std::unordered_map<std::int32_t, std::optional<ContentHash>> known;  // only files of pairs
  // Keeps an empty result as well, so an unreadable file is not tried again for its next pair.
  // References into an unordered_map survive later insertions, so the first side's stays good
  // while the second is looked up.
  const auto hash = [&](std::int32_t file) -> const std::optional<ContentHash>& {
    const auto [at, added] = known.try_emplace(file);
    if (added && SizeDecided(size_of(file))) at->second = hash_of(file);
    return at->second;
  };

  // Not a duplicate first: those pairs are settled, and say nothing about a group kept whole.
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::optional<ContentHash>& a = hash(pairs[k].first);
    const std::optional<ContentHash>& b = hash(pairs[k].second);
    if (!a || !b) continue;
    for (const auto& [hash, d] : DecisionsOf(*a)) {
      if (kinds_[d] == DecisionKind::kNotDuplicate && Covers(d, *a, *b)) {
        marks[k] = kDecidedNotDuplicate;
        break;
      }
    }
  }
  // A "Keep all" decision opens again when a pair it does not cover touches one of its files.
  std::vector<bool> open(kinds_.size(), false);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (marks[k] != 0) continue;
    const std::optional<ContentHash>& a = hash(pairs[k].first);
    const std::optional<ContentHash>& b = hash(pairs[k].second);
    for (const std::optional<ContentHash>* side : {&a, &b}) {
      if (!*side) continue;
      for (const auto& [hash, d] : DecisionsOf(**side)) {
        // A side without a hash, of an undecided size or unreadable, counts as not covered. If A
        // and B are kept and the pairs are A-B and B-C, then B-C opens the decision and A-B stays
        // unmarked too.
        if (kinds_[d] == DecisionKind::kKeepAll && (!a || !b || !Covers(d, *a, *b))) {
          open[d] = true;
        }
      }
    }
  }
  // Needs a pass of its own: the pair that opens a decision may come after the pairs it covers.
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (marks[k] != 0) continue;
    const std::optional<ContentHash>& a = hash(pairs[k].first);
    const std::optional<ContentHash>& b = hash(pairs[k].second);
    if (!a || !b) continue;
    for (const auto& [hash, d] : DecisionsOf(*a)) {
      if (kinds_[d] == DecisionKind::kKeepAll && !open[d] && Covers(d, *a, *b)) {
        marks[k] = kDecidedKeepAll;
        break;
      }
    }
  }
  return marks;
}

}  // namespace duovex
