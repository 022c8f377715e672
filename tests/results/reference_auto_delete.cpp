/*
 * Walks the result list from the top and tries to delete at most one file per pass. `kept` divides
 * the list: rows above it are settled and stay, the row at it comes next. Failures are collected
 * in the result, and a cancel request or a halted action ends the walk early.
 */
#include "tests/results/reference_auto_delete.h"

#include <algorithm>
#include <set>

#include "results/result_rows_view.h"

namespace duovex::test {

AutoDeleteResult ReferenceAutoDelete(Status& status, WorkingSets& sets, const Settings& settings,
                                     const RemovalSetup& setup) {
  RunObserver& observer = status.observer();
  AutoDeleteResult result;
  RemovalAction action(status, settings, setup);
  status.ClearCancel();
  observer.PairToShow(-1);
  const BusyWhileRemoving busy(observer, Activity::kAutoDelete);
  // Taken before the loop, because the list shrinks as files go.
  const int passes = sets.rows.Count();
  int kept = 0;
  std::set<std::int32_t> failed_files;
  const auto rows = [&] {
    return std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size()));
  };
  // Gives 0 also for a file whose deletion failed before, so its other pairs do not try it again.
  const auto victim_of = [&](int row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    const int which = ChooseVictim(pair, sets.files, action);
    const std::int32_t file = which == 1 ? pair.first : pair.second;
    return which != 0 && !failed_files.contains(file) ? which : 0;
  };
  for (int pass = 0; pass < passes && !action.halted(); ++pass) {
    while (kept < rows() && victim_of(kept) == 0) {
      const PairEntry& pair = sets.pairs[static_cast<std::size_t>(kept)];
      // Asks ChooseVictim directly, so rows skipped for an earlier failure are not counted as
      // protected.
      if (ChooseVictim(pair, sets.files, action) == 0) ++result.protected_pairs;
      ++kept;
    }
    if (kept < rows()) {
      SelectResultRow(observer, sets, kept);
      const int which = victim_of(kept);
      const PairEntry& pair = sets.pairs[static_cast<std::size_t>(kept)];
      // Copied before the deletion, which changes `sets.pairs` and can leave `pair` referring to
      // another row.
      const std::int32_t file = which == 1 ? pair.first : pair.second;
      if (std::optional<std::string> failure =
              DeleteFromPair(status, sets, settings, which, false, action)) {
        result.failures.push_back(std::move(*failure));
        failed_files.insert(file);
        ++kept;
      } else {
        // `kept` stays put: the removed row is gone and the next one has moved up.
        result.removed.push_back(sets.files[static_cast<std::size_t>(file)].path);
      }
    }
    observer.ProcessMessages();
    if (status.CancelRequested()) break;
  }
  if (sets.rows.Count() > 0 && sets.rows.Selected() >= 0) {
    observer.PairToShow(sets.rows.Selected());
  }
  return result;
}

}  // namespace duovex::test
