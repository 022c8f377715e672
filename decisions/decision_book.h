#pragma once
// Changes of a set of decisions: a new one (the same decision twice is kept once), one or all
// forgotten, the decisions of another file merged in. Only memory: the caller writes the file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decisions/decision.h"

namespace duovex {

// Adds `decision` under the next id and returns that id, or returns the id of an existing
// decision that says the same (then nothing changes).
std::int64_t AddDecision(DecisionBook& book, Decision decision);

// False when no decision has that id.
bool ForgetDecision(DecisionBook& book, std::int64_t id);
// Forgets every decision and returns how many there were; ids stay unused.
std::size_t ForgetAllDecisions(DecisionBook& book);

const Decision* FindDecision(const DecisionBook& book, std::int64_t id);

struct MergeCounts {
  std::size_t added = 0;
  std::size_t known = 0;  // already there (the same decision under any id)
};
// The decisions of `other` (another machine's file) under new ids of `book`.
MergeCounts MergeDecisions(DecisionBook& book, const DecisionBook& other);

}  // namespace duovex
