/*
 * Turns a press on result rows or groups into decisions, and takes such presses back. Both entry
 * points reduce the selection to sets of file indices and hand them to Decide, which records the
 * decisions, saves them and moves the covered pairs from the list to decided_pairs. Each press
 * that changed something leaves a step in DecisionState::steps, holding what UndoLastDecision
 * needs to reverse it. Pairs and result rows are parallel lists, so they are added and removed
 * together throughout.
 */
#include "app/decision_actions.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "app/decisions.h"
#include "app/safe_removal.h"
#include "core/error.h"
#include "core/remote_path.h"
#include "decisions/new_decision.h"
#include "removal/local_time.h"
#include "removal/undo.h"
#include "results/result_groups.h"
#include "results/result_list.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

// Turns file indices into paths; an index outside the run's file list is dropped without an error.
std::vector<std::string> PathsOf(const WorkingSets& sets, const std::vector<std::int32_t>& files) {
  std::vector<std::string> paths;
  for (const std::int32_t file : files) {
    if (file >= 0 && static_cast<std::size_t>(file) < sets.files.size()) {
      paths.push_back(sets.files[static_cast<std::size_t>(file)].path);
    }
  }
  return paths;
}

// The removal an undo would take back now; a journal that cannot be read has none to offer.
std::int64_t NewestRemovalOf(const Application& app) {
  try {
    return NewestRestorableAction(RemovalJournalPath(app));
  } catch (const Error&) {
    return 0;
  }
}

// Adds one decision per file set (all made first, so an unreadable file decides nothing), saves,
// and takes the rows they cover out of the list as one undo step.
int Decide(Application& app, DecisionKind kind,
           const std::vector<std::vector<std::int32_t>>& file_sets) {
  DecisionBook& book = LoadedDecisions(app);
  std::vector<Decision> made;
  made.reserve(file_sets.size());
  const std::string time = LocalTimeText();
  for (const std::vector<std::int32_t>& files : file_sets) {
    made.push_back(NewDecision(kind, PathsOf(app.sets, files), time));
  }
  // A press that named no valid row or group ends here and leaves no undo step.
  if (made.empty()) return 0;
  DecisionState::Step step;
  // Noted at the time of the press so that LastActionIsDecision can later tell whether a removal
  // came after it.
  step.removal_before = NewestRemovalOf(app);
  for (Decision& decision : made) {
    const std::size_t before = book.decisions.size();
    const std::int64_t id = AddDecision(book, std::move(decision));
    // Only ids that made the book grow are kept. A decision that was already there belongs to an
    // earlier press, and undoing this one must not forget it.
    if (book.decisions.size() != before) step.ids.push_back(id);
  }
  if (!step.ids.empty()) SaveDecisions(app);

  WorkingSets& sets = app.sets;
  // Asked after the additions and against the whole book, so rows covered by earlier decisions
  // leave as well. An empty answer means the loop below removes nothing.
  const std::vector<std::uint8_t> marks = MarkDecidedPairs(app);
  int left = 0;
  // The selected row, less the rows above it that leave: where the next pair stands if it goes.
  int next_selected = sets.rows.Selected();
  // From the bottom up, so the rows still to visit keep their numbers.
  for (int row = static_cast<int>(marks.size()) - 1; row >= 0; --row) {
    if (marks[static_cast<std::size_t>(row)] == 0) continue;
    // A copy, because the entry is gone from the list once the row is removed.
    PairEntry pair = sets.pairs[static_cast<std::size_t>(row)];
    pair.decided = marks[static_cast<std::size_t>(row)];
    // Rows are visited from the bottom, so inserting at the front keeps the step's pairs in list
    // order for the undo.
    step.pairs.insert(step.pairs.begin(), pair);
    sets.decided_pairs.push_back(pair);
    // With row 5 selected and rows 2, 5 and 7 leaving, only row 2 lies above, so this ends at 4,
    // where the old row 6 then stands.
    if (row < next_selected) --next_selected;
    RemovePairRow(app.observer, sets, row);
    ++left;
  }
  // As after a removal, the next pair is selected when the selected one left.
  if (left > 0 && next_selected >= 0 && sets.rows.Selected() < 0 && sets.rows.Count() > 0) {
    // The limit matters when the selected pair was at the end of the list: the new last row is
    // taken instead.
    SelectResultRow(app.observer, sets, std::min(next_selected, sets.rows.Count() - 1));
  }
  if (left > 0) app.observer.PairToShow(sets.rows.Selected());
  // A step may hold pairs without ids, when the decision was already known but its rows were still
  // listed; undo then only brings the rows back.
  if (!step.ids.empty() || !step.pairs.empty()) app.decisions.steps.push_back(std::move(step));
  return left;
}

// Uses lstat, so a link counts as present even when its target is gone.
bool BothExist(const WorkingSets& sets, const PairEntry& pair) {
  for (const std::int32_t file : {pair.first, pair.second}) {
    if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size()) return false;
    const std::string& path = sets.files[static_cast<std::size_t>(file)].path;
    if (IsRemotePath(path)) continue;  // another machine's file: never looked at here
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
  }
  return true;
}

}  // namespace

int DecideOnRows(Application& app, DecisionKind kind, const std::vector<int>& rows) {
  const WorkingSets& sets = app.sets;
  // The set drops repeated rows, so naming a row twice does not make two file sets.
  const std::set<int> chosen(rows.begin(), rows.end());
  const int count = std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size()));
  std::vector<std::vector<std::int32_t>> file_sets;
  if (kind == DecisionKind::kKeepAll) {
    for (const ResultGroup& group : FoldIntoGroups(sets)) {
      // One chosen row is enough to take the whole group, and a group is added once however many
      // of its rows were chosen.
      if (std::any_of(group.rows.begin(), group.rows.end(),
                      [&](int row) { return chosen.contains(row); })) {
        file_sets.push_back(group.files);
      }
    }
  } else {
    for (const int row : chosen) {
      if (row < 0 || row >= count) continue;
      const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
      file_sets.push_back({pair.first, pair.second});
    }
  }
  return Decide(app, kind, file_sets);
}

int DecideOnGroups(Application& app, DecisionKind kind, const std::vector<int>& groups) {
  const std::vector<ResultGroup> all = FoldIntoGroups(app.sets);
  std::vector<std::vector<std::int32_t>> file_sets;
  // Group numbers are positions in a fresh fold of the current list, so they must come from the
  // list as it stands now.
  for (const int group : std::set<int>(groups.begin(), groups.end())) {
    if (group >= 0 && static_cast<std::size_t>(group) < all.size()) {
      file_sets.push_back(all[static_cast<std::size_t>(group)].files);
    }
  }
  return Decide(app, kind, file_sets);
}

bool UndoLastDecision(Application& app) {
  DecisionState& state = app.decisions;
  if (state.steps.empty()) return false;
  const DecisionState::Step step = std::move(state.steps.back());
  state.steps.pop_back();
  // The book can be used directly: a step exists only after Decide has loaded it.
  for (const std::int64_t id : step.ids) ForgetDecision(state.book, id);
  if (!step.ids.empty()) SaveDecisions(app);

  WorkingSets& sets = app.sets;
  // The row number the first returned pair will get; the observer is told once, after all of them
  // are appended.
  const int first_new = sets.rows.Count();
  for (PairEntry pair : step.pairs) {
    // A file removed since the press takes its pairs with it.
    if (!BothExist(sets, pair)) continue;
    const auto aside = std::find(sets.decided_pairs.begin(), sets.decided_pairs.end(), pair);
    if (aside != sets.decided_pairs.end()) sets.decided_pairs.erase(aside);
    pair.decided = 0;
    sets.pairs.push_back(pair);
    AddResultRow(sets, ResultLine(sets, pair));
  }
  if (!step.pairs.empty()) app.observer.RowsChanged(sets.rows, RowsChange::kAppended, first_new);
  return true;
}

bool LastActionIsDecision(const Application& app) {
  const std::vector<DecisionState::Step>& steps = app.decisions.steps;
  // If the press noted removal 7 and removal 8 followed, 8 <= 7 is false and the removal is undone
  // first. Once the newest is 7 again, the press is next.
  return !steps.empty() && NewestRemovalOf(app) <= steps.back().removal_before;
}

void ShowDecidedPairs(Application& app, bool show) {
  app.decisions.show_decided = show;
  WorkingSets& sets = app.sets;
  if (show) {
    const int first_new = sets.rows.Count();
    for (const PairEntry& pair : sets.decided_pairs) {
      sets.pairs.push_back(pair);
      AddResultRow(sets, ResultLine(sets, pair));
    }
    // Must be read before the clear below, which would make it false in every case.
    const bool added = !sets.decided_pairs.empty();
    sets.decided_pairs.clear();
    if (added) app.observer.RowsChanged(sets.rows, RowsChange::kAppended, first_new);
    return;
  }
  std::vector<PairEntry> hidden;
  // Goes from the bottom up so that a removal does not shift the rows still to be checked;
  // inserting at the front of hidden restores list order.
  for (int row = static_cast<int>(sets.pairs.size()) - 1; row >= 0; --row) {
    if (sets.pairs[static_cast<std::size_t>(row)].decided == 0) continue;
    hidden.insert(hidden.begin(), sets.pairs[static_cast<std::size_t>(row)]);
    RemovePairRow(app.observer, sets, row);
  }
  sets.decided_pairs.insert(sets.decided_pairs.end(), hidden.begin(), hidden.end());
  if (!hidden.empty()) app.observer.PairToShow(sets.rows.Selected());
}

bool ForgetDecisionNow(Application& app, std::int64_t id) {
  // The file is written only when something was forgotten. The result list is left as it is.
  if (!ForgetDecision(LoadedDecisions(app), id)) return false;
  SaveDecisions(app);
  return true;
}

std::size_t ForgetAllDecisionsNow(Application& app) {
  const std::size_t forgotten = ForgetAllDecisions(LoadedDecisions(app));
  if (forgotten > 0) SaveDecisions(app);
  return forgotten;
}

}  // namespace duovex
