#pragma once
// The decisions as a running program holds them: read from Data/Decisions once, on first use,
// and written back after every change.

#include <cstdint>
#include <string>
#include <vector>

#include "core/working_sets.h"
#include "decisions/decision.h"

namespace duovex {

struct DecisionState {
  bool loaded = false;
  DecisionBook book;
  // The file could not be taken in (a later version wrote it, or it could not be read): nothing
  // of it applies, and nothing is written over it, so its decisions survive.
  bool write_refused = false;
  // The "Show decided pairs" switch: decided pairs stay in the list, marked, instead of leaving
  // it. Never stored.
  bool show_decided = false;
  // What reading the file found wrong (damaged lines, a newer version), for a front end to show.
  std::vector<std::string> warnings;
  bool warned = false;  // the warnings were reported (once a process)
  // What each press of a decision button did in this process, the latest last: what an undo
  // takes back.
  struct Step {
    std::vector<std::int64_t> ids;  // the decisions it added
    std::vector<PairEntry> pairs;   // the pairs that left the list for them, in list order
    // The removal an undo would have taken back at the press (its action number, 0 for none):
    // a removal to undo with a higher number came after the press, so it is undone first.
    std::int64_t removal_before = 0;
  };
  std::vector<Step> steps;
};

}  // namespace duovex
