#include "app/group_removal.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "app/safe_removal.h"
#include "results/deletion.h"
#include "results/result_rows_view.h"
#include "results/verdict.h"

namespace duovex {
namespace {

std::vector<ResultGroup> ChosenGroups(const WorkingSets& sets, const std::vector<int>& chosen) {
  std::vector<ResultGroup> all = FoldIntoGroups(sets);
  std::vector<ResultGroup> picked;
  for (int index : std::set<int>(chosen.begin(), chosen.end())) {
    if (index >= 0 && static_cast<std::size_t>(index) < all.size()) {
      picked.push_back(std::move(all[static_cast<std::size_t>(index)]));
    }
  }
  return picked;
}

// The first row whose pair holds `file`, with the side it is on (1 or 2); {-1, 0} when none.
std::pair<int, int> RowHolding(const WorkingSets& sets, std::int32_t file) {
  const int rows = std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size()));
  for (int row = 0; row < rows; ++row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    if (pair.first == file) return {row, 1};
    if (pair.second == file) return {row, 2};
  }
  return {-1, 0};
}

std::string FilesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

GroupPlan PlanGroup(const ResultGroup& group, const WorkingSets& sets,
                    const RemovalAction& action) {
  GroupPlan plan;
  if (group.files.empty()) return plan;
  if (action.HasProtectedFolders()) {
    for (std::int32_t file : group.files) {
      if (action.IsProtected(sets.files[static_cast<std::size_t>(file)].path)) {
        plan.kept.push_back(file);
      }
    }
  }
  if (plan.kept.empty()) plan.kept.push_back(group.files.front());
  // A RAW and its own JPEG are one shot: the twin of a kept file stays with it.
  if (action.KeepsRawJpegPairs()) {
    for (std::size_t i = 0; i < plan.kept.size(); ++i) {
      const std::string& kept = sets.files[static_cast<std::size_t>(plan.kept[i])].path;
      for (std::int32_t file : group.files) {
        if (std::find(plan.kept.begin(), plan.kept.end(), file) == plan.kept.end() &&
            IsRawJpegPair(kept, sets.files[static_cast<std::size_t>(file)].path)) {
          plan.kept.push_back(file);
        }
      }
    }
  }

  // Distances in pairs from the kept files, breadth first over the group's rows.
  std::map<std::int32_t, std::vector<std::int32_t>> neighbours;
  for (int row : group.rows) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    neighbours[pair.first].push_back(pair.second);
    neighbours[pair.second].push_back(pair.first);
  }
  std::map<std::int32_t, int> distance;
  std::deque<std::int32_t> queue(plan.kept.begin(), plan.kept.end());
  for (std::int32_t file : plan.kept) distance[file] = 0;
  while (!queue.empty()) {
    const std::int32_t file = queue.front();
    queue.pop_front();
    for (std::int32_t next : neighbours[file]) {
      if (distance.try_emplace(next, distance[file] + 1).second) queue.push_back(next);
    }
  }
  for (std::int32_t file : group.files) {
    if (distance.at(file) > 0) plan.victims.push_back(file);
  }
  // Farthest first; among equals the group's order (worst last kept in place by stability).
  std::stable_sort(plan.victims.begin(), plan.victims.end(),
                   [&](std::int32_t a, std::int32_t b) { return distance[a] > distance[b]; });
  return plan;
}

std::string KeepBestQuestion(Application& app, const std::vector<int>& groups) {
  const RemovalSetup setup = RemovalSetupOf(app);
  const RemovalAction action(app.status, app.settings, setup);
  std::size_t victims = 0;
  std::size_t kept = 0;
  const std::vector<ResultGroup> chosen = ChosenGroups(app.sets, groups);
  for (const ResultGroup& group : chosen) {
    const GroupPlan plan = PlanGroup(group, app.sets, action);
    victims += plan.victims.size();
    kept += plan.kept.size();
  }
  std::string question = "Keep " + FilesText(kept) + " of " + std::to_string(chosen.size()) +
                         (chosen.size() == 1 ? " group" : " groups") + " and remove the other " +
                         FilesText(victims) + "?";
  question += "\n\n" + action.WillRemoveText(victims);
  if (action.HasProtectedFolders()) {
    question += " Files in protected folders are kept, whatever their rating.";
  }
  return question;
}

GroupRemovalResult RemoveAllButBest(Application& app, const std::vector<int>& groups) {
  RunObserver& observer = app.observer;
  WorkingSets& sets = app.sets;
  const RemovalSetup setup = RemovalSetupOf(app);
  RemovalAction action(app.status, app.settings, setup);
  GroupRemovalResult result;
  // Every plan is made before the first removal: a removal renumbers the rows.
  std::vector<std::int32_t> victims;
  for (const ResultGroup& group : ChosenGroups(sets, groups)) {
    const GroupPlan plan = PlanGroup(group, sets, action);
    victims.insert(victims.end(), plan.victims.begin(), plan.victims.end());
  }
  const int selected_before = sets.rows.Selected();
  app.status.ClearCancel();
  for (std::int32_t file : victims) {
    if (action.halted()) break;  // the journal failed: nothing more goes
    const auto [row, side] = RowHolding(sets, file);
    if (row < 0) continue;
    SelectResultRow(observer, sets, row);
    if (std::optional<std::string> failure =
            DeleteFromPair(app.status, sets, app.settings, side, false, action)) {
      (action.LastNotIdentical() ? result.remarks : result.failures).push_back(std::move(*failure));
    } else {
      result.removed.push_back(sets.files[static_cast<std::size_t>(file)].path);
    }
    observer.ProcessMessages();
    // Stopped (the window closing): the files removed so far are journaled, the rest stay.
    if (app.status.CancelRequested()) break;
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
  result.summary += ".";
  if (action.ReportsSpace()) result.summary += " " + action.SpaceText();
  app.last_removal_space = action.ReportsSpace() ? action.SpaceText() : std::string();
  result.remarks.insert(result.remarks.end(), action.remarks().begin(), action.remarks().end());
  app.status.Log(": " + result.summary);
  return result;
}

}  // namespace duovex
