#pragma once
// Decisions built in the tests: hashes made of one repeated digit, so a case reads at a glance.

#include <string>
#include <vector>

#include "decisions/decision.h"

namespace duovex::test {

// 32 copies of `digit` ('0'..'9', 'a'..'f').
inline std::string Hash(char digit) { return std::string(32, digit); }

inline Decision MakeDecision(DecisionKind kind, const std::string& digits, std::int64_t id = 0,
                             std::int64_t size = 100) {
  Decision decision;
  decision.id = id;
  decision.kind = kind;
  decision.time = "2027-01-01T12:00:00";
  for (const char digit : digits) {
    decision.files.push_back(
        {.hash = Hash(digit), .size = size, .path = std::string("/p/") + digit + ".jpg"});
  }
  return decision;
}

}  // namespace duovex::test
