#include "results/deletion.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "core/error.h"
#include "results/result_rows_view.h"
#include "results/verdict.h"

namespace duovex {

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
  const PairEntry* chosen = sets.PairAt(selected);
  if (chosen == nullptr) throw Error("List index out of bounds (" + std::to_string(selected) + ")");
  const std::int32_t file = WorkingSets::FileIndexOf(*chosen, which);
  const WorkingFile* victim = sets.FileAt(file);
  if (victim == nullptr) throw Error("List index out of bounds (" + std::to_string(file) + ")");
  const WorkingFile* partner = sets.FileOf(*chosen, which == 1 ? 2 : 1);
  if (std::optional<std::string> failure =
          action.Remove(victim->path, partner != nullptr ? partner->path : std::string())) {
    status.Log(": " + *failure);
    return failure;
  }

  // Every row of the file leaves in one pass over the list (a file of a chain may lie in
  // thousands of rows of millions), set aside in list order for an undo to bring back; the
  // selection moves up with the rows that left above it.
  LeavingRows leaving(observer, sets);
  leaving.Add(file);
  leaving.Flush({&selected});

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

namespace {

// The files the walk from `row` on removes should every removal succeed, at most a journal
// batch of them: the removal action writes their pending lines with one flush. It passes over
// the rows the walk passes over; a file it names that the walk does not remove after all (a
// failure changed its course) stays, and its pending line is closed as kept.
std::vector<std::string> UpcomingVictims(const WorkingSets& sets, const LeavingRows& leaving,
                                         const std::set<std::int32_t>& failed_files,
                                         const RemovalAction& action, int row) {
  std::vector<std::string> victims;
  std::set<std::int32_t> going;
  const int rows = std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size()));
  for (; row < rows && victims.size() < RemovalAction::kBatchFiles; ++row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    const auto gone = [&](std::int32_t file) { return leaving.Gone(file) || going.contains(file); };
    if (gone(pair.first) || gone(pair.second) || pair.decided != 0) continue;
    const int which = ChooseVictim(pair, sets.files, action);
    const std::int32_t file = WorkingSets::FileIndexOf(pair, which);
    if (which == 0 || failed_files.contains(file)) continue;
    const WorkingFile* victim = sets.FileAt(file);
    if (victim == nullptr) break;
    going.insert(file);
    victims.push_back(victim->path);
  }
  return victims;
}

}  // namespace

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
  question += plan.remote_holds.QuestionText();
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
  const BusyWhileRemoving busy(observer, Activity::kAutoDelete);
  // One walk down the list does what removing the second file of the top pair once per row
  // does: a row whose file is gone has left the list by its turn, and the rows that stay (a
  // file that could not be removed, two protected files) are passed over. The rows of removed
  // files leave in batches, so the list is laid out once per batch rather than once per file.
  const int total = PlanAutoDelete(sets.pairs, sets.files, action).files;
  LeavingRows leaving(observer, sets);
  BatchClock clock;
  std::set<std::int32_t> failed_files;
  // The row the selection ends on: after a removal the row below the removed one, after a
  // failure the row that stayed (a selected pair with a blank viewer reads as a pair without
  // files).
  int select = -1;
  bool acted = false;
  const auto flush = [&](int& row) {
    clock.Run([&] { leaving.Flush({&row, &select}); });
    observer.RemovalProgress(static_cast<int>(result.removed.size()), total);
  };
  // A journal that cannot be written halts the action: no file goes without its line.
  for (int row = 0; row < std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size())) &&
                    !action.halted();) {
    const PairEntry pair = sets.pairs[static_cast<std::size_t>(row)];
    const int which = ChooseVictim(pair, sets.files, action);
    const std::int32_t file = WorkingSets::FileIndexOf(pair, which);
    if (leaving.Gone(pair.first) || leaving.Gone(pair.second) || pair.decided != 0) {
      // Left the list with a file removed before its turn, or a pair a decision covers (shown
      // marked), which always stays.
    } else if (which == 0) {
      if (!HoldForRemote(pair, sets.files, action, result.remote_holds)) {
        ++(IsKeptShot(pair, sets.files, action) ? result.same_shot_pairs : result.protected_pairs);
      }
    } else if (!failed_files.contains(file)) {
      const WorkingFile* victim = sets.FileAt(file);
      if (victim == nullptr) throw Error("List index out of bounds (" + std::to_string(file) + ")");
      const WorkingFile* partner = sets.FileOf(pair, which == 1 ? 2 : 1);
      acted = true;
      select = row;
      const auto upcoming = [&] {
        return UpcomingVictims(sets, leaving, failed_files, action, row);
      };
      if (std::optional<std::string> failure = action.Remove(
              victim->path, partner != nullptr ? partner->path : std::string(), upcoming)) {
        status.Log(": " + *failure);
        // A file kept because its pair is not byte-identical may still be replaced in a
        // later row, by an identical copy.
        const bool not_identical = action.LastIsRemark();
        (not_identical ? result.remarks : result.failures).push_back(std::move(*failure));
        if (!not_identical) failed_files.insert(file);
      } else {
        result.removed.push_back(victim->path);
        result.remote_holds.Removed(file);
        leaving.Add(file);
      }
    }
    ++row;
    if (clock.Due()) flush(row);
    // Once per row of the list, as when each pass took the top row.
    observer.ProcessMessages();
    // A stop asked for while messages were processed (the window closing, Stop) ends the walk
    // after the file just removed, which the journal already holds.
    if (status.CancelRequested()) break;
  }
  int end = 0;
  flush(end);
  // Other machines' files are never touched here: their hosts' plans are written now.
  try {
    for (std::string& sentence : action.FinishPlans())
      result.remarks.push_back(std::move(sentence));
  } catch (const Error& failure) {
    result.failures.emplace_back(failure.what());
  }
  if (acted) {
    const int rows = sets.rows.Count();
    if (rows > 0) {
      SelectResultRow(observer, sets, std::min(select, rows - 1));
      observer.PairToShow(sets.rows.Selected());
    } else {
      SelectResultRow(observer, sets, -1);
    }
  } else if (sets.rows.Count() > 0 && sets.rows.Selected() >= 0) {
    observer.PairToShow(sets.rows.Selected());
  }
  if (tell_more || !result.remote_holds.empty()) {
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
    result.summary += result.remote_holds.SummaryText() + ".";
    if (action.ReportsSpace()) result.summary += " " + action.SpaceText();
  }
  if (action.ReportsSpace()) result.space = action.SpaceText();
  result.remarks.insert(result.remarks.end(), action.remarks().begin(), action.remarks().end());
  for (std::string& line : result.remote_holds.Remarks()) result.remarks.push_back(std::move(line));
  return result;
}

bool IsKeptShot(const PairEntry& pair, const std::vector<WorkingFile>& files,
                const RemovalAction& action) {
  return action.KeepsRawJpegPairs() && IsSameShot(files, pair);
}

namespace {

// ChooseVictim before the remote rule.
int VictimByFolders(const PairEntry& pair, const std::vector<WorkingFile>& files,
                    const RemovalAction& action) {
  if (IsKeptShot(pair, files, action)) return 0;
  const auto guarded = [&](std::int32_t file) {
    return file >= 0 && static_cast<std::size_t>(file) < files.size() &&
           action.IsProtected(files[static_cast<std::size_t>(file)].path);
  };
  if (!action.HasProtectedFolders() || !guarded(pair.second)) return 2;
  return guarded(pair.first) ? 0 : 1;
}

}  // namespace

std::pair<RemoteHold, std::int32_t> RemoteHoldOfPair(const PairEntry& pair,
                                                     const std::vector<WorkingFile>& files,
                                                     const RemovalAction& action) {
  const int which = VictimByFolders(pair, files, action);
  const auto count = static_cast<std::int32_t>(files.size());
  if (which == 0 || pair.first < 0 || pair.second < 0 || pair.first >= count ||
      pair.second >= count) {
    return {RemoteHold::kNone, -1};
  }
  const std::int32_t victim = which == 1 ? pair.first : pair.second;
  const std::int32_t stays = which == 1 ? pair.second : pair.first;
  const RemoteHold hold = action.RemoteHoldFor(files[static_cast<std::size_t>(victim)].path,
                                               files[static_cast<std::size_t>(stays)].path);
  return {hold, hold == RemoteHold::kNone ? -1 : victim};
}

bool HoldForRemote(const PairEntry& pair, const std::vector<WorkingFile>& files,
                   const RemovalAction& action, RemoteHolds& holds) {
  const auto [hold, victim] = RemoteHoldOfPair(pair, files, action);
  if (hold == RemoteHold::kNone) return false;
  const std::int32_t stays = victim == pair.first ? pair.second : pair.first;
  holds.Hold(hold, victim, files[static_cast<std::size_t>(victim)].path,
             files[static_cast<std::size_t>(stays)].path);
  return true;
}

int ChooseVictim(const PairEntry& pair, const std::vector<WorkingFile>& files,
                 const RemovalAction& action) {
  const int which = VictimByFolders(pair, files, action);
  const auto count = static_cast<std::int32_t>(files.size());
  if (which == 0 || pair.first < 0 || pair.second < 0 || pair.first >= count ||
      pair.second >= count) {
    return which;
  }
  const std::string& first = files[static_cast<std::size_t>(pair.first)].path;
  const std::string& second = files[static_cast<std::size_t>(pair.second)].path;
  const bool held = which == 1 ? action.RemoteHoldFor(first, second) != RemoteHold::kNone
                               : action.RemoteHoldFor(second, first) != RemoteHold::kNone;
  return held ? 0 : which;
}

AutoDeletePlan PlanAutoDelete(const std::vector<PairEntry>& pairs,
                              const std::vector<WorkingFile>& files, const RemovalAction& action) {
  // Auto delete works down the list in order, and a row leaves once one of its files is gone,
  // so one walk in list order sees what the passes will do when every removal succeeds.
  AutoDeletePlan plan;
  std::set<std::int32_t> gone;
  for (const PairEntry& pair : pairs) {
    if (pair.decided != 0 || gone.contains(pair.first) || gone.contains(pair.second)) continue;
    const int which = ChooseVictim(pair, files, action);
    if (which == 0) {
      if (!HoldForRemote(pair, files, action, plan.remote_holds)) {
        ++(IsKeptShot(pair, files, action) ? plan.same_shot_pairs : plan.protected_pairs);
      }
      continue;
    }
    gone.insert(which == 1 ? pair.first : pair.second);
    plan.remote_holds.Removed(which == 1 ? pair.first : pair.second);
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
