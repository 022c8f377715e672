#pragma once
// A decision the person made about files the search pairs: "Not a duplicate" (the files are
// different pictures, whatever the fingerprints say) or "Keep all" (duplicates, every one of them
// wanted). A decision names its files by the hash of their bytes, not by their paths, so a file
// that is renamed, moved or copied keeps it, and a file whose bytes change leaves it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/working_sets.h"

namespace duovex {

inline constexpr const char* kDecisionsFileName = "Decisions";

// The kinds keep the values of PairEntry::decided (0 there is a pair no decision covers).
enum class DecisionKind : std::uint8_t {
  kNotDuplicate = kDecidedNotDuplicate,
  kKeepAll = kDecidedKeepAll
};

// "not-duplicate" and "keep-all", as the file and the command line write them.
std::string_view DecisionKindName(DecisionKind kind);
// "Not a duplicate" and "Keep all", as the lists show them.
std::string_view DecisionKindTitle(DecisionKind kind);
bool ParseDecisionKind(std::string_view name, DecisionKind& kind);

struct DecidedFile {
  std::string hash;       // XXH3-128 of the bytes, 32 lower-case hex digits
  std::int64_t size = 0;  // bytes; lets a run hash only files of a size some decision names
  std::string path;       // where the file was last seen (informative only, never matched)
  bool operator==(const DecidedFile&) const = default;
};

struct Decision {
  std::int64_t id = 0;  // unique in its file, never reused (the file keeps the next number)
  DecisionKind kind = DecisionKind::kNotDuplicate;
  std::string time;                // local time YYYY-MM-DDThh:mm:ss
  std::vector<DecidedFile> files;  // two or more
  bool operator==(const Decision&) const = default;
};

struct DecisionBook {
  std::int64_t next_id = 1;
  std::vector<Decision> decisions;  // in file order, ids ascending as written
  bool operator==(const DecisionBook&) const = default;
};

// Two decisions say the same thing: same kind, same hashes (as a multiset, in any order).
bool SameDecision(const Decision& a, const Decision& b);
// A text equal for two decisions exactly when SameDecision holds.
std::string DecisionKey(const Decision& decision);

}  // namespace duovex
