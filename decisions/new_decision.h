#pragma once
// A decision about files named by their paths, as the command line and the window make one:
// each file's bytes are hashed now, so the decision follows the content from here on.

#include <string>
#include <vector>

#include "decisions/decision.h"

namespace duovex {

// Throws Error when fewer than two different files are named, IoError naming a file that cannot
// be read, and Error for "Not a duplicate" on files with the same bytes (those are duplicates).
// The id is left 0 for AddDecision to give.
Decision NewDecision(DecisionKind kind, const std::vector<std::string>& paths, std::string time);

}  // namespace duovex
