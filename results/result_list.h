#pragma once
// Phase 4 of a run: rates every file, puts the better file of each pair first, fills the
// result list and shows the first pair.

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

// Works on the current gauge. With no pairs only the log lines, a full 1-of-1 gauge and the
// "No duplicates found" balloon; the value slots keep their tags. Throws Error when the
// working sets disagree (a pair index outside the file list, a missing fingerprint).
void PrepareResults(Status& status, WorkingSets& sets, const Settings& settings);

// The result list's line of a pair: "first.jpg and second.jpg", followed by DecidedMark for a
// decided pair shown in the list.
std::string ResultLine(const WorkingSets& sets, const PairEntry& pair);
// " [Not a duplicate]" or " [Keep all]" after the line of a pair a decision covers; empty for 0.
std::string DecidedMark(std::uint8_t decided);

}  // namespace duovex
