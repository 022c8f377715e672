#pragma once
// The verdict of every listed row, taken once per list and kept in step with the list's
// changes (a row removed, rows appended, the list reset or compacted), with the counts per
// verdict, so that a view paints a row's mark and the page its counts without judging a pair
// again.

#include <optional>
#include <string>
#include <vector>

#include "core/run_observer.h"
#include "core/settings.h"
#include "core/working_sets.h"
#include "results/verdict.h"

namespace duovex {

class ListedVerdicts {
 public:
  // The rows changed as `change` says (they are already changed): the verdicts follow.
  void Follow(const WorkingSets& sets, const Settings& settings, RowsChange change, int row);
  // Every row judged again (the limit the texts name changed).
  void Rebuild(const WorkingSets& sets, const Settings& settings);
  // Null for a row outside the list or one whose verdict cannot be told.
  const PairVerdict* At(int row) const;
  const VerdictCounts& counts() const { return counts_; }

 private:
  void Count(const std::optional<PairVerdict>& verdict, int step);

  std::vector<std::optional<PairVerdict>> verdicts_;
  VerdictCounts counts_{};
};

// The short mark of a row: "identical", "same picture", "transformed", "similar 4/13",
// "same size only".
std::string VerdictTag(const PairVerdict& verdict);

}  // namespace duovex
