/*
 * Converts decision kinds to and from their names and compares decisions by content. Both
 * SameDecision and DecisionKey work on a sorted copy of the hashes, so the order of files, ids,
 * times and paths play no part.
 */
#include "decisions/decision.h"

#include <algorithm>

namespace duovex {

std::string_view DecisionKindName(DecisionKind kind) {
  return kind == DecisionKind::kKeepAll ? "keep-all" : "not-duplicate";
}

std::string_view DecisionKindTitle(DecisionKind kind) {
  return kind == DecisionKind::kKeepAll ? "Keep all" : "Not a duplicate";
}

bool ParseDecisionKind(std::string_view name, DecisionKind& kind) {
  // On an unknown name `kind` keeps its former value.
  for (const DecisionKind candidate : {DecisionKind::kNotDuplicate, DecisionKind::kKeepAll}) {
    if (name == DecisionKindName(candidate)) {
      kind = candidate;
      return true;
    }
  }
  return false;
}

namespace {

std::vector<std::string> SortedHashes(const Decision& decision) {
  std::vector<std::string> hashes;
  hashes.reserve(decision.files.size());
  for (const DecidedFile& file : decision.files) hashes.push_back(file.hash);
  std::sort(hashes.begin(), hashes.end());
  return hashes;
}

}  // namespace

bool SameDecision(const Decision& a, const Decision& b) {
  return a.kind == b.kind && a.files.size() == b.files.size() && SortedHashes(a) == SortedHashes(b);
}

std::string DecisionKey(const Decision& decision) {
  std::string key(DecisionKindName(decision.kind));
  // Repeated hashes stay: "keep-all" with files bb, aa, aa gives "keep-all aa aa bb", which
  // differs from the key for aa, bb.
  for (const std::string& hash : SortedHashes(decision)) key += " " + hash;
  return key;
}

}  // namespace duovex
