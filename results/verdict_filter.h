#pragma once
// A choice of verdicts the list shows: the pairs of the other verdicts are held out of the
// list (so that Auto Delete, Keep best and the groups see only the pairs shown) and come back
// in their places once their verdict is chosen again.

#include <vector>

#include "core/run_observer.h"
#include "core/settings.h"
#include "core/working_sets.h"
#include "results/verdict.h"

namespace duovex {

struct VerdictHold {
  // The whole list as it stood when pairs were first held out: the order they come back in.
  std::vector<PairEntry> order;
  std::vector<PairEntry> held;  // pairs of a verdict not chosen, out of the list
  bool Empty() const { return held.empty(); }
  void Clear() {
    order.clear();
    held.clear();
  }
};

// Brings the list to `chosen`: listed pairs of a verdict not chosen leave for `hold`, held
// pairs of a chosen verdict come back in their places; the list is reported reset once, with
// the selected pair kept where it is still listed. A held pair one of whose files is gone
// meanwhile (removed through another pair) is set aside as a removal sets pairs aside, so an
// undo brings it back. A pair whose verdict cannot be told stays listed. Returns how many
// pairs are held out.
int ApplyVerdictChoice(RunObserver& observer, WorkingSets& sets, const Settings& settings,
                       const VerdictChoice& chosen, VerdictHold& hold);

}  // namespace duovex
