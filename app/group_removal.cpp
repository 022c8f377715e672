#include "app/group_removal.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "app/keeper_setup.h"
#include "app/safe_removal.h"
#include "core/error.h"
#include "core/remote_path.h"
#include "results/deletion.h"
#include "results/removal_plan.h"
#include "results/result_rows_view.h"
#include "results/verdict.h"

namespace duovex {
namespace {

std::vector<ResultGroup> ChosenGroups(const WorkingSets& sets, const std::vector<int>& chosen,
                                      GroupFolding folding) {
  std::vector<ResultGroup> all = FoldIntoGroups(sets, folding);
  std::vector<ResultGroup> picked;
  for (int index : std::set<int>(chosen.begin(), chosen.end())) {
    if (index >= 0 && static_cast<std::size_t>(index) < all.size()) {
      picked.push_back(std::move(all[static_cast<std::size_t>(index)]));
    }
  }
  return picked;
}

// How many listed pairs hold each file, kept up to date as files go: a pair leaves with the
// first of its two files.
class PairsOfFiles {
 public:
  explicit PairsOfFiles(const WorkingSets& sets) : count_(sets.files.size(), 0) {
    const std::size_t rows =
        std::min(sets.pairs.size(), static_cast<std::size_t>(sets.rows.Count()));
    std::vector<std::int32_t> start(sets.files.size() + 1, 0);
    for (std::size_t row = 0; row < rows; ++row) {
      const PairEntry& pair = sets.pairs[row];
      if (!Valid(pair.first) || !Valid(pair.second)) continue;
      ++start[static_cast<std::size_t>(pair.first) + 1];
      ++start[static_cast<std::size_t>(pair.second) + 1];
    }
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    partners_.resize(static_cast<std::size_t>(start.back()));
    start_ = start;
    for (std::size_t row = 0; row < rows; ++row) {
      const PairEntry& pair = sets.pairs[row];
      if (!Valid(pair.first) || !Valid(pair.second)) continue;
      partners_[static_cast<std::size_t>(start[static_cast<std::size_t>(pair.first)]++)] =
          pair.second;
      partners_[static_cast<std::size_t>(start[static_cast<std::size_t>(pair.second)]++)] =
          pair.first;
      ++count_[static_cast<std::size_t>(pair.first)];
      ++count_[static_cast<std::size_t>(pair.second)];
    }
    gone_.assign(sets.files.size(), false);
  }
  int Listed(std::int32_t file) const {
    return Valid(file) ? count_[static_cast<std::size_t>(file)] : 0;
  }
  void Remove(std::int32_t file) {
    if (!Valid(file) || gone_[static_cast<std::size_t>(file)]) return;
    gone_[static_cast<std::size_t>(file)] = true;
    const auto from = static_cast<std::size_t>(start_[static_cast<std::size_t>(file)]);
    const auto to = static_cast<std::size_t>(start_[static_cast<std::size_t>(file) + 1]);
    for (std::size_t k = from; k < to; ++k) {
      const std::int32_t other = partners_[k];
      if (!gone_[static_cast<std::size_t>(other)]) --count_[static_cast<std::size_t>(other)];
    }
    count_[static_cast<std::size_t>(file)] = 0;
  }

 private:
  bool Valid(std::int32_t file) const {
    return file >= 0 && static_cast<std::size_t>(file) < count_.size();
  }
  std::vector<int> count_;
  std::vector<std::int32_t> start_;
  std::vector<std::int32_t> partners_;
  std::vector<bool> gone_;
};

std::string FilesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folders of which the removal takes more than half of the files the run listed there: a
// chain of similar files can run through a whole folder of pictures that are only alike.
std::string FolderShareWarning(const WorkingSets& sets, const std::vector<std::int32_t>& victims) {
  std::map<std::string, std::size_t> going;
  for (std::int32_t file : victims) {
    if (const WorkingFile* victim = sets.FileAt(file)) ++going[FolderOf(victim->path)];
  }
  if (going.empty()) return {};
  std::map<std::string, std::size_t> listed;
  for (const WorkingFile& file : sets.files) {
    const std::string folder = FolderOf(file.path);
    if (going.contains(folder)) ++listed[folder];
  }
  std::vector<std::string> folders;
  for (const auto& [folder, count] : going) {
    const std::size_t in_folder = listed[folder];
    if (in_folder >= static_cast<std::size_t>(kFolderShareLeast) && 2 * count > in_folder) {
      folders.push_back(std::to_string(count) + " of the " + std::to_string(in_folder) +
                        " files in " + (folder.empty() ? std::string("/") : folder));
    }
  }
  if (folders.empty()) return {};
  std::string text = "\n\nWarning: this removes more than half of the files listed in a folder: ";
  constexpr std::size_t kNamed = 3;
  for (std::size_t k = 0; k < folders.size() && k < kNamed; ++k) {
    text += (k == 0 ? "" : "; ") + folders[k];
  }
  if (folders.size() > kNamed) {
    text += "; and " + std::to_string(folders.size() - kNamed) + " more folders";
  }
  return text + ".";
}

// The remote rule (removal/remote_keepers.h) for a group that keeps only other machines' files.
void HoldForRemoteKeepers(GroupPlan& plan, const WorkingSets& sets, const RemovalAction& action) {
  const auto path_of = [&](std::int32_t file) -> const std::string& {
    return sets.files[static_cast<std::size_t>(file)].path;
  };
  if (plan.kept.empty() || !std::all_of(plan.kept.begin(), plan.kept.end(),
                                        [&](std::int32_t f) { return IsRemotePath(path_of(f)); })) {
    return;
  }
  const std::string& kept = path_of(plan.kept.front());
  std::vector<std::int32_t> going;
  for (const std::int32_t victim : plan.victims) {
    switch (action.RemoteHoldFor(path_of(victim), kept)) {
      case RemoteHold::kNone: going.push_back(victim); continue;
      case RemoteHold::kOnlyRemoteKeeper:
        plan.remote_holds.Hold(RemoteHold::kOnlyRemoteKeeper, victim, path_of(victim), kept);
        break;
      case RemoteHold::kBothRemote: plan.remote_holds.HoldRemoteFile(); break;
    }
    plan.kept.push_back(victim);
  }
  plan.victims = std::move(going);
}

}  // namespace

GroupPlan PlanGroup(const ResultGroup& group, const WorkingSets& sets, const RemovalAction& action,
                    const KeeperSetup* keeper) {
  GroupPlan plan;
  if (group.files.empty()) return plan;
  if (keeper != nullptr && keeper->on) {
    plan.kept = KeptByRules(group, sets, action, *keeper);
  } else if (action.HasProtectedFolders()) {
    for (std::int32_t file : group.files) {
      if (action.IsProtected(sets.files[static_cast<std::size_t>(file)].path)) {
        plan.kept.push_back(file);
      }
    }
  }
  if (plan.kept.empty()) plan.kept.push_back(group.files.front());
  // A RAW and its own JPEG are one shot: the twin of a kept file stays with it. Twins by name
  // are told by their paths, twins by camera and time by the group's pairs.
  if (action.KeepsRawJpegPairs()) {
    const auto twins = [&](std::int32_t a, std::int32_t b) {
      if (IsRawJpegPair(sets.files[static_cast<std::size_t>(a)].path,
                        sets.files[static_cast<std::size_t>(b)].path)) {
        return true;
      }
      return std::any_of(group.rows.begin(), group.rows.end(), [&](int row) {
        const PairEntry* pair = sets.PairAt(row);
        return pair != nullptr && pair->camera_shot != 0 &&
               ((pair->first == a && pair->second == b) || (pair->first == b && pair->second == a));
      });
    };
    for (std::size_t i = 0; i < plan.kept.size(); ++i) {
      const std::int32_t kept = plan.kept[i];
      for (std::int32_t file : group.files) {
        if (std::find(plan.kept.begin(), plan.kept.end(), file) == plan.kept.end() &&
            twins(kept, file)) {
          plan.kept.push_back(file);
        }
      }
    }
  }

  // Distances in pairs from the kept files, breadth first over the group's rows, on the
  // files' places in the group (a group of a chain may hold millions of pairs).
  std::unordered_map<std::int32_t, int> local;
  local.reserve(group.files.size());
  for (std::size_t i = 0; i < group.files.size(); ++i) {
    local.emplace(group.files[i], static_cast<int>(i));
  }
  const std::size_t n = group.files.size();
  std::vector<int> start(n + 1, 0);
  const auto place = [&](std::int32_t file) { return static_cast<std::size_t>(local.at(file)); };
  for (int row : group.rows) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    ++start[place(pair.first) + 1];
    ++start[place(pair.second) + 1];
  }
  for (std::size_t i = 1; i <= n; ++i) start[i] += start[i - 1];
  std::vector<int> partners(static_cast<std::size_t>(start[n]));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int row : group.rows) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    partners[static_cast<std::size_t>(fill[place(pair.first)]++)] = local.at(pair.second);
    partners[static_cast<std::size_t>(fill[place(pair.second)]++)] = local.at(pair.first);
  }
  std::vector<int> distance(n, -1);
  std::deque<int> queue;
  for (std::int32_t file : plan.kept) {
    distance[place(file)] = 0;
    queue.push_back(local.at(file));
  }
  while (!queue.empty()) {
    const int file = queue.front();
    queue.pop_front();
    for (int k = start[static_cast<std::size_t>(file)];
         k < start[static_cast<std::size_t>(file) + 1]; ++k) {
      const auto next = static_cast<std::size_t>(partners[static_cast<std::size_t>(k)]);
      if (distance[next] >= 0) continue;
      distance[next] = distance[static_cast<std::size_t>(file)] + 1;
      queue.push_back(static_cast<int>(next));
    }
  }
  // A file no kept file reaches (its group came apart) stays: nothing may go without a pair.
  for (std::int32_t file : group.files) {
    if (distance[place(file)] > 0) plan.victims.push_back(file);
  }
  // Farthest first; among equals the group's order (worst last kept in place by stability).
  std::stable_sort(plan.victims.begin(), plan.victims.end(), [&](std::int32_t a, std::int32_t b) {
    return distance[place(a)] > distance[place(b)];
  });
  if (keeper != nullptr && keeper->on) HoldBesideProtected(plan.kept, plan.victims, sets, action);
  HoldForRemoteKeepers(plan, sets, action);
  return plan;
}

std::string KeepBestQuestion(Application& app, const std::vector<int>& groups,
                             GroupFolding folding) {
  const RemovalSetup setup = RemovalSetupOf(app);
  const RemovalAction action(app.status, app.settings, setup);
  std::size_t victims = 0;
  std::size_t kept = 0;
  const std::vector<ResultGroup> chosen = ChosenGroups(app.sets, groups, folding);
  const KeeperSetup keeper = KeeperSetupOf(app);
  std::vector<std::int32_t> all_victims;
  RemoteHolds holds;
  for (const ResultGroup& group : chosen) {
    const GroupPlan plan = PlanGroup(group, app.sets, action, &keeper);
    victims += plan.victims.size();
    kept += plan.kept.size();
    all_victims.insert(all_victims.end(), plan.victims.begin(), plan.victims.end());
    holds.Add(plan.remote_holds);
  }
  std::string question = "Keep " + FilesText(kept) + " of " + std::to_string(chosen.size()) +
                         (chosen.size() == 1 ? " group" : " groups") + " and remove the other " +
                         FilesText(victims) + "?";
  question += "\n\n" + action.WillRemoveText(victims);
  if (action.HasProtectedFolders()) {
    question += " Files in protected folders are kept, whatever their rating.";
  }
  question += holds.QuestionText();
  question += FolderShareWarning(app.sets, all_victims);
  return question;
}

GroupRemovalResult RemoveAllButBest(Application& app, const std::vector<int>& groups,
                                    GroupFolding folding) {
  RunObserver& observer = app.observer;
  WorkingSets& sets = app.sets;
  const RemovalSetup setup = RemovalSetupOf(app);
  RemovalAction action(app.status, app.settings, setup);
  GroupRemovalResult result;
  app.status.ClearCancel();
  const BusyWhileRemoving busy(observer, Activity::kAutoDelete);
  // Every plan is made before the first removal: a removal renumbers the rows.
  // Each victim with the file its group keeps: a replacement links to it, and it is never
  // taken as the victim's sidecar.
  std::vector<std::pair<std::int32_t, std::int32_t>> victims;
  const KeeperSetup keeper = KeeperSetupOf(app);
  for (const ResultGroup& group : ChosenGroups(sets, groups, folding)) {
    const GroupPlan plan = PlanGroup(group, sets, action, &keeper);
    for (std::int32_t victim : plan.victims) victims.emplace_back(victim, plan.kept.front());
    result.remote_holds.Add(plan.remote_holds);
  }
  const int selected_before = sets.rows.Selected();
  // The plan of a list of millions takes a moment: the window paints meanwhile.
  observer.ProcessMessages();
  // A victim goes only while a listed pair still holds it (its partners may all have gone
  // before it). Each file's count of such pairs is kept up to date as files go, so no victim
  // walks the list; the rows of removed files leave in batches.
  PairsOfFiles pairs_of(sets);
  observer.ProcessMessages();
  LeavingRows leaving(observer, sets);
  BatchClock clock;
  const int total = static_cast<int>(victims.size());
  int done = 0;
  // The victims after the current one that a listed pair still holds: the journal writes their
  // pending lines in one batch. Farthest first, a victim keeps the pair to its nearer partner,
  // which goes after it or stays, so every one named is still listed at its turn.
  const auto upcoming = [&] {
    std::vector<std::string> paths;
    for (std::size_t k = static_cast<std::size_t>(done);
         k < victims.size() && paths.size() < RemovalAction::kBatchFiles; ++k) {
      const WorkingFile* next = sets.FileAt(victims[k].first);
      if (next != nullptr && pairs_of.Listed(victims[k].first) > 0) paths.push_back(next->path);
    }
    return paths;
  };
  for (const auto& [file, kept] : victims) {
    if (action.halted()) break;  // the journal failed: nothing more goes
    ++done;
    const WorkingFile* victim = sets.FileAt(file);
    if (victim == nullptr || pairs_of.Listed(file) == 0) continue;
    const WorkingFile* keeper = sets.FileAt(kept);
    if (std::optional<std::string> failure = action.Remove(
            victim->path, keeper != nullptr ? keeper->path : std::string(), upcoming)) {
      app.status.Log(": " + *failure);
      (action.LastIsRemark() ? result.remarks : result.failures).push_back(std::move(*failure));
    } else {
      result.removed.push_back(victim->path);
      leaving.Add(file);
      pairs_of.Remove(file);
    }
    if (clock.Due()) {
      clock.Run([&] { leaving.Flush(); });
      observer.RemovalProgress(done, total);
    }
    observer.ProcessMessages();
    // Stopped (Stop, the window closing): the files removed so far are journaled, the rest stay.
    if (app.status.CancelRequested()) break;
  }
  leaving.Flush();
  observer.RemovalProgress(done, total);
  // Other machines' files are never touched here: their hosts' plans are written now.
  try {
    for (std::string& sentence : action.FinishPlans())
      result.remarks.push_back(std::move(sentence));
  } catch (const Error& failure) {
    result.failures.emplace_back(failure.what());
  }

  const int rows = sets.rows.Count();
  if (rows > 0) {
    SelectResultRow(observer, sets, std::clamp(selected_before, 0, rows - 1));
    observer.PairToShow(sets.rows.Selected());
  } else {
    observer.PairToShow(-1);
  }

  result.summary = "Keep the best removed " + action.RemovedText(result.removed.size());
  if (!result.failures.empty()) {
    result.summary += "; " + std::to_string(result.failures.size()) + " could not be removed";
  }
  result.summary += result.remote_holds.SummaryText() + ".";
  if (action.ReportsSpace()) result.summary += " " + action.SpaceText();
  app.last_removal_space = action.ReportsSpace() ? action.SpaceText() : std::string();
  result.remarks.insert(result.remarks.end(), action.remarks().begin(), action.remarks().end());
  for (std::string& line : result.remote_holds.Remarks()) result.remarks.push_back(std::move(line));
  app.status.Log(": " + result.summary);
  LogRemoteHolds(app.status, result.remote_holds);
  return result;
}

}  // namespace duovex
