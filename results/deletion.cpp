#include "results/deletion.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "core/error.h"
#include "results/result_rows_view.h"
#include "results/verdict.h"

namespace duovex {
namespace {

bool Holds(const PairEntry& pair, std::int32_t file) {
  return pair.first == file || pair.second == file;
}

// Tells the front end the work is over however the loop ends.
class BusyWhileAlive {
 public:
  BusyWhileAlive(RunObserver& observer, Activity activity)
      : observer_(observer), activity_(activity) {
    observer_.Busy(activity_);
  }
  ~BusyWhileAlive() { observer_.Idle(activity_); }
  BusyWhileAlive(const BusyWhileAlive&) = delete;
  BusyWhileAlive& operator=(const BusyWhileAlive&) = delete;

 private:
  RunObserver& observer_;
  Activity activity_;
};

}  // namespace

std::optional<std::string> DeleteFromPair(Status& status, WorkingSets& sets,
                                          const Settings& settings, int which, bool refresh) {
  const RemovalSetup setup;
  RemovalAction action(status, settings, setup);
  return DeleteFromPair(status, sets, settings, which, refresh, action);
}

std::optional<std::string> DeleteFromPair(Status& status, WorkingSets& sets, const Settings&,
                                          int which, bool refresh, RemovalAction& action) {
  RunObserver& observer = status.observer();
  int selected = sets.rows.Selected();
  if (selected < 0) return std::nullopt;
  if (static_cast<std::size_t>(selected) >= sets.pairs.size()) {
    throw Error("List index out of bounds (" + std::to_string(selected) + ")");
  }
  const PairEntry& chosen = sets.pairs[selected];
  const std::int32_t file = which == 1 ? chosen.first : chosen.second;
  if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size()) {
    throw Error("List index out of bounds (" + std::to_string(file) + ")");
  }
  const std::int32_t other = which == 1 ? chosen.second : chosen.first;
  const std::string kept = other >= 0 && static_cast<std::size_t>(other) < sets.files.size()
                               ? sets.files[static_cast<std::size_t>(other)].path
                               : std::string();
  if (std::optional<std::string> failure = action.Remove(sets.files[file].path, kept)) {
    status.Log(": " + *failure);
    return failure;
  }

  // From the bottom up, so the rows still to visit keep their numbers. The pairs are set aside
  // in list order, for an undo to bring back in that order.
  const std::size_t aside = sets.removed_pairs.size();
  for (int row = sets.rows.Count() - 1; row >= 0; --row) {
    if (static_cast<std::size_t>(row) >= sets.pairs.size()) continue;
    if (!Holds(sets.pairs[row], file)) continue;
    sets.removed_pairs.push_back(sets.pairs[row]);
    RemovePairRow(observer, sets, row);
    if (row < selected) --selected;
  }
  std::reverse(sets.removed_pairs.begin() + static_cast<std::ptrdiff_t>(aside),
               sets.removed_pairs.end());

  const int rows = sets.rows.Count();
  if (rows > 0) {
    if (selected > rows - 1) selected = rows - 1;
    SelectResultRow(observer, sets, selected);
    if (refresh) observer.PairToShow(selected);
  } else if (refresh) {
    observer.PairToShow(-1);
  }
  return std::nullopt;
}

AutoDeleteResult AutoDelete(Status& status, WorkingSets& sets, const Settings& settings) {
  return AutoDelete(status, sets, settings, RemovalSetup{});
}

std::string AutoDeleteQuestion(Status& status, const WorkingSets& sets, const Settings& settings,
                               const RemovalSetup& setup) {
  const RemovalAction action(status, settings, setup);
  // The plain question alone says neither how many files go nor where: whatever the settings,
  // a line below it says both.
  std::string question = kAutoDeleteQuestion;
  const AutoDeletePlan plan = PlanAutoDelete(sets.pairs, sets.files, action);
  question += "\n\n" + action.WillRemoveText(static_cast<std::size_t>(plan.files));
  if (plan.protected_pairs > 0) {
    question += " " + std::to_string(plan.protected_pairs) +
                (plan.protected_pairs == 1 ? " pair" : " pairs") +
                " of two protected files will be kept.";
  }
  if (plan.same_shot_pairs > 0) {
    question += " " + std::to_string(plan.same_shot_pairs) +
                (plan.same_shot_pairs == 1 ? " RAW and its JPEG" : " RAWs and their JPEGs") +
                " will be kept.";
  }
  return question;
}

AutoDeleteResult AutoDelete(Status& status, WorkingSets& sets, const Settings& settings,
                            const RemovalSetup& setup) {
  RunObserver& observer = status.observer();
  AutoDeleteResult result;
  RemovalAction action(status, settings, setup);
  const bool tell_more = action.HasProtectedFolders() || action.method() == RemovalMethod::kTrash ||
                         action.ReportsSpace();
  status.ClearCancel();
  observer.PairToShow(-1);
  const BusyWhileAlive busy(observer, Activity::kAutoDelete);
  const int passes = sets.rows.Count();
  // Rows at the top that stay (their file could not be removed, or both files are protected):
  // each pass works on the first row below them. Every pass removes a row or adds one to them,
  // so the passes still cover the whole list; without such rows this is always row 0.
  int kept = 0;
  std::set<std::int32_t> failed_files;
  const auto rows = [&] {
    return std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size()));
  };
  // Which file of the row goes: the second, unless it is protected and the first is not (the
  // protected copy is the one kept, whatever the rating says); 0 when the row stays.
  const auto victim_of = [&](int row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    const int which = ChooseVictim(pair, sets.files, action);
    const std::int32_t file = which == 1 ? pair.first : pair.second;
    return which != 0 && !failed_files.contains(file) ? which : 0;
  };
  // A journal that cannot be written halts the action: no file goes without its line.
  for (int pass = 0; pass < passes && !action.halted(); ++pass) {
    while (kept < rows() && victim_of(kept) == 0) {
      const PairEntry& pair = sets.pairs[static_cast<std::size_t>(kept)];
      if (ChooseVictim(pair, sets.files, action) == 0) {
        ++(IsKeptShot(pair, sets.files, action) ? result.same_shot_pairs : result.protected_pairs);
      }
      ++kept;
    }
    if (kept < rows()) {
      SelectResultRow(observer, sets, kept);
      const int which = victim_of(kept);
      const PairEntry& pair = sets.pairs[static_cast<std::size_t>(kept)];
      const std::int32_t file = which == 1 ? pair.first : pair.second;
      if (std::optional<std::string> failure =
              DeleteFromPair(status, sets, settings, which, false, action)) {
        // A file kept because its pair is not byte-identical may still be replaced in a
        // later row, by an identical copy.
        const bool not_identical = action.LastNotIdentical();
        (not_identical ? result.remarks : result.failures).push_back(std::move(*failure));
        if (!not_identical) failed_files.insert(file);
        ++kept;
      } else {
        result.removed.push_back(sets.files[static_cast<std::size_t>(file)].path);
      }
    }
    observer.ProcessMessages();
    // A stop asked for while messages were processed (the window closing) ends the passes
    // after the file just removed, which the journal already holds.
    if (status.CancelRequested()) break;
  }
  // Rows that stayed (a file that could not be removed, two protected files) keep the one
  // selected shown: a selected pair with a blank viewer reads as a pair without files.
  if (sets.rows.Count() > 0 && sets.rows.Selected() >= 0) {
    observer.PairToShow(sets.rows.Selected());
  }
  if (tell_more) {
    result.summary = "Auto delete removed " + action.RemovedText(result.removed.size());
    if (!result.failures.empty()) {
      result.summary += "; " + std::to_string(result.failures.size()) + " could not be removed";
    }
    if (result.protected_pairs > 0) {
      result.summary += "; " + std::to_string(result.protected_pairs) +
                        (result.protected_pairs == 1 ? " pair" : " pairs") +
                        " of two protected files kept";
    }
    if (result.same_shot_pairs > 0) {
      result.summary +=
          "; " + std::to_string(result.same_shot_pairs) +
          (result.same_shot_pairs == 1 ? " RAW and its JPEG" : " RAWs and their JPEGs") + " kept";
    }
    result.summary += ".";
    if (action.ReportsSpace()) result.summary += " " + action.SpaceText();
  }
  if (action.ReportsSpace()) result.space = action.SpaceText();
  result.remarks.insert(result.remarks.end(), action.remarks().begin(), action.remarks().end());
  return result;
}

bool IsKeptShot(const PairEntry& pair, const std::vector<WorkingFile>& files,
                const RemovalAction& action) {
  const auto in_range = [&](std::int32_t file) {
    return file >= 0 && static_cast<std::size_t>(file) < files.size();
  };
  return action.KeepsRawJpegPairs() && in_range(pair.first) && in_range(pair.second) &&
         IsRawJpegPair(files[static_cast<std::size_t>(pair.first)].path,
                       files[static_cast<std::size_t>(pair.second)].path);
}

int ChooseVictim(const PairEntry& pair, const std::vector<WorkingFile>& files,
                 const RemovalAction& action) {
  if (IsKeptShot(pair, files, action)) return 0;
  const auto guarded = [&](std::int32_t file) {
    return file >= 0 && static_cast<std::size_t>(file) < files.size() &&
           action.IsProtected(files[static_cast<std::size_t>(file)].path);
  };
  if (!action.HasProtectedFolders() || !guarded(pair.second)) return 2;
  return guarded(pair.first) ? 0 : 1;
}

AutoDeletePlan PlanAutoDelete(const std::vector<PairEntry>& pairs,
                              const std::vector<WorkingFile>& files, const RemovalAction& action) {
  // Auto delete works down the list in order, and a row leaves once one of its files is gone,
  // so one walk in list order sees what the passes will do when every removal succeeds.
  AutoDeletePlan plan;
  std::set<std::int32_t> gone;
  for (const PairEntry& pair : pairs) {
    if (gone.contains(pair.first) || gone.contains(pair.second)) continue;
    const int which = ChooseVictim(pair, files, action);
    if (which == 0) {
      ++(IsKeptShot(pair, files, action) ? plan.same_shot_pairs : plan.protected_pairs);
      continue;
    }
    gone.insert(which == 1 ? pair.first : pair.second);
  }
  plan.files = static_cast<int>(gone.size());
  return plan;
}

std::string RemovalFailuresText(const std::vector<std::string>& failures) {
  if (failures.size() == 1) return failures.front();
  std::string text = std::to_string(failures.size()) + " files could not be removed:";
  for (const std::string& failure : failures) text += "\n" + failure;
  return text;
}

}  // namespace duovex
