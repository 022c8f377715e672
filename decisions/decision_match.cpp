#include "decisions/decision_match.h"

#include <algorithm>
#include <charconv>

namespace duovex {

std::optional<ContentHash> ParseContentHash(const std::string& hex) {
  if (hex.size() != 32) return std::nullopt;
  ContentHash hash;
  for (const auto& [part, offset] :
       {std::pair{&hash.high, std::size_t{0}}, std::pair{&hash.low, std::size_t{16}}}) {
    const char* begin = hex.data() + offset;
    const auto [end, error] = std::from_chars(begin, begin + 16, *part, 16);
    if (error != std::errc() || end != begin + 16) return std::nullopt;
  }
  return hash;
}

DecisionIndex::DecisionIndex(const DecisionBook& book) {
  for (const Decision& decision : book.decisions) {
    std::vector<ContentHash> hashes;
    for (const DecidedFile& file : decision.files) {
      if (const auto hash = ParseContentHash(file.hash)) hashes.push_back(*hash);
      sizes_.insert(file.size);
    }
    if (hashes.size() < 2) continue;
    std::sort(hashes.begin(), hashes.end());
    const auto number = static_cast<std::uint32_t>(kinds_.size());
    kinds_.push_back(decision.kind);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (i == 0 || hashes[i] != hashes[i - 1]) decisions_of_[hashes[i]].push_back(number);
    }
    hashes_.push_back(std::move(hashes));
  }
}

bool DecisionIndex::Covers(std::uint32_t decision, const ContentHash& a,
                           const ContentHash& b) const {
  const std::vector<ContentHash>& hashes = hashes_[decision];
  if (a == b) {
    if (kinds_[decision] == DecisionKind::kNotDuplicate) return false;
    const auto [first, last] = std::equal_range(hashes.begin(), hashes.end(), a);
    return last - first >= 2;
  }
  return std::binary_search(hashes.begin(), hashes.end(), a) &&
         std::binary_search(hashes.begin(), hashes.end(), b);
}

std::vector<std::uint8_t> DecisionIndex::Mark(const std::vector<PairEntry>& pairs,
                                              const SizeOf& size_of, const HashOf& hash_of) const {
  std::vector<std::uint8_t> marks(pairs.size(), 0);
  if (Empty()) return marks;
  std::unordered_map<std::int32_t, std::optional<ContentHash>> known;
  const auto hash = [&](std::int32_t file) -> const std::optional<ContentHash>& {
    const auto [at, added] = known.try_emplace(file);
    if (added && SizeDecided(size_of(file))) at->second = hash_of(file);
    return at->second;
  };
  const auto decisions_of = [&](const ContentHash& h) -> const std::vector<std::uint32_t>* {
    const auto at = decisions_of_.find(h);
    return at == decisions_of_.end() ? nullptr : &at->second;
  };

  // Not a duplicate first: those pairs are settled, and say nothing about a group kept whole.
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::optional<ContentHash>& a = hash(pairs[k].first);
    const std::optional<ContentHash>& b = hash(pairs[k].second);
    if (!a || !b) continue;
    if (const auto* candidates = decisions_of(*a)) {
      for (const std::uint32_t d : *candidates) {
        if (kinds_[d] == DecisionKind::kNotDuplicate && Covers(d, *a, *b)) {
          marks[k] = kDecidedNotDuplicate;
          break;
        }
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
      const auto* candidates = decisions_of(**side);
      if (candidates == nullptr) continue;
      for (const std::uint32_t d : *candidates) {
        if (kinds_[d] == DecisionKind::kKeepAll && (!a || !b || !Covers(d, *a, *b))) {
          open[d] = true;
        }
      }
    }
  }
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    if (marks[k] != 0) continue;
    const std::optional<ContentHash>& a = hash(pairs[k].first);
    const std::optional<ContentHash>& b = hash(pairs[k].second);
    if (!a || !b) continue;
    const auto* candidates = decisions_of(*a);
    if (candidates == nullptr) continue;
    for (const std::uint32_t d : *candidates) {
      if (kinds_[d] == DecisionKind::kKeepAll && !open[d] && Covers(d, *a, *b)) {
        marks[k] = kDecidedKeepAll;
        break;
      }
    }
  }
  return marks;
}

}  // namespace duovex
