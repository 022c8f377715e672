#pragma once
// What auto delete and "Keep best" will remove, as a value made before anything is touched: each
// file with the partner it leaves and the rule that decided, the count, the bytes, where they
// go. A front end shows it (and may untick entries); the removal then takes exactly the entries
// still chosen, so what was shown is what happens.
//
// With the keeper rules off the plan is the one auto delete's passes make when every removal
// succeeds (the second file of a pair, the first when only the second is protected). With them
// on, the rules choose, and the plan keeps three promises whatever the rules say: no group loses
// every file, a file once kept is never removed by a later pair, and a file kept only for its
// protected folder does not see two partners go that are not a pair themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"
#include "removal/removal.h"
#include "results/deletion.h"
#include "results/keeper_facts.h"
#include "results/result_groups.h"

namespace duovex {

struct PlannedRemoval {
  std::int32_t file = -1;  // working-list index of the file to remove
  std::int32_t kept = -1;  // the partner that stays
  std::string path;
  std::string kept_path;
  std::string reason;  // "kept: higher rating", "kept: preferred folder 1 of 2", ...
  std::int64_t size = 0;
  bool chosen = true;  // a front end unticks an entry by clearing this
};

struct RemovalPlan {
  std::vector<PlannedRemoval> entries;  // in the order they are removed
  int protected_pairs = 0;              // pairs kept because both files are protected
  int held_pairs = 0;                   // pairs kept by the safety promises above
  // Files kept because their only better copy is another machine's, and pairs of two remote
  // files (removal/remote_keepers.h).
  RemoteHolds remote_holds;
  // Where the files go: "to the garbage folder <folder>", "to the system trash", "erased", or
  // replaced "by hard links to their identical copies".
  std::string destination;

  std::size_t ChosenCount() const;
  std::int64_t ChosenSize() const;
};

// The destination of a plan under `action`.
std::string PlanDestination(const RemovalAction& action);

// Auto delete's plan over the rows of the result list.
RemovalPlan PlanAutoDeletion(const WorkingSets& sets, const RemovalAction& action,
                             const KeeperSetup& keeper);

// What "Keep best" keeps of a group with the rules on: the protected files when there are any
// (each decides by the protected rule), otherwise the file the rules rank first.
std::vector<std::int32_t> KeptByRules(const ResultGroup& group, const WorkingSets& sets,
                                      const RemovalAction& action, const KeeperSetup& keeper);

// The entry of one "Keep best" victim: its kept partner (the first kept file it is paired with,
// else the first kept file) and the rule that decided.
PlannedRemoval GroupVictimEntry(std::int32_t victim, const std::vector<std::int32_t>& kept,
                                const WorkingSets& sets, const RemovalAction& action,
                                KeeperFactsCache& facts, const KeeperSetup& keeper);

// The chain promise for "Keep best": among the victims paired with a kept protected file, one
// that is not paired with every earlier one stays (moves from `victims` to `kept`).
void HoldBesideProtected(std::vector<std::int32_t>& kept, std::vector<std::int32_t>& victims,
                         const WorkingSets& sets, const RemovalAction& action);

// Whether the listed pairs hold a pair of files a and b (either order).
bool ArePaired(const WorkingSets& sets, std::int32_t a, std::int32_t b);

// Removes the chosen entries of `plan` in order, each through its row (its pair with the kept
// partner, else the first row holding it), as one action, the deciding rule in the journal. A
// file whose rows are gone already is passed over. Stops when the journal fails or a stop is
// requested.
// `what` opens the summary ("Auto delete").
AutoDeleteResult RemovePlanned(Status& status, WorkingSets& sets, const Settings& settings,
                               RemovalAction& action, const RemovalPlan& plan,
                               const std::string& what = "Auto delete");

}  // namespace duovex
