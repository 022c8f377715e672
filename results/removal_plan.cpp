/*
 * Decides which files of the listed pairs go and carries the decision out later as a separate
 * step. PlanAutoDeletion walks the rows once and tracks the files it has already given up, without
 * changing the working sets; the group functions make entries of the same kind for the victims of
 * one group. An entry names files by index and not by row, because rows move while files are
 * removed. RemovePlanned therefore looks for a row again before each removal, then reports through
 * the same result whether it ran to the end or stopped early.
 */
#include "results/removal_plan.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/error.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

// These reasons serve while the keeper rules are off; with them on, the text comes from
// ChooseKeeper.
constexpr const char* kByRating = "kept: higher rating";
constexpr const char* kByProtection = "kept: protected folder";
constexpr const char* kByListOrder = "kept: equal rating, first of the pair";

std::int64_t SizeOf(KeeperFactsCache& facts, std::int32_t file) { return facts.Of(file).size; }

// The smaller count bounds the walks, so a row number below it can index `pairs` directly.
int ListedRows(const WorkingSets& sets) {
  return std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size()));
}

// Whether a listed row pairs a with b: one walk, for a question asked once.
bool PairedInRows(const WorkingSets& sets, std::int32_t a, std::int32_t b) {
  for (int row = 0; row < ListedRows(sets); ++row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) {
      return true;
    }
  }
  return false;
}

// The listed pairs as a set, smaller index first, for the many lookups of the chain promise.
class ListedPairs {
 public:
  explicit ListedPairs(const WorkingSets& sets) {
    for (int row = 0; row < ListedRows(sets); ++row) {
      const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
      // Ordering the two indices makes 7-3 and 3-7 one key, and a pair listed twice is stored
      // once.
      pairs_.emplace(std::min(pair.first, pair.second), std::max(pair.first, pair.second));
    }
  }
  bool Holds(std::int32_t a, std::int32_t b) const {
    return pairs_.contains({std::min(a, b), std::max(a, b)});
  }

 private:
  std::set<std::pair<std::int32_t, std::int32_t>> pairs_;
};

// Both indices are used on `files` unchecked, so the caller must pass valid ones.
PlannedRemoval EntryOf(const WorkingSets& sets, KeeperFactsCache& facts, std::int32_t file,
                       std::int32_t kept, std::string reason) {
  return {.file = file,
          .kept = kept,
          .path = sets.files[static_cast<std::size_t>(file)].path,
          .kept_path = sets.files[static_cast<std::size_t>(kept)].path,
          .reason = std::move(reason),
          .size = SizeOf(facts, file)};
}

// The row to remove `entry` through, with the side its file is on: the pair with its kept
// partner first, else any row holding the file; {-1, 0} when none.
std::pair<int, int> RowOf(const WorkingSets& sets, const PlannedRemoval& entry) {
  std::pair<int, int> any{-1, 0};
  for (int row = 0; row < ListedRows(sets); ++row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    const int side = pair.first == entry.file ? 1 : (pair.second == entry.file ? 2 : 0);
    if (side == 0) continue;
    // The exact pair ends the search at once; any other row with the file is only remembered, the
    // first one found winning.
    if ((side == 1 ? pair.second : pair.first) == entry.kept) return {row, side};
    if (any.first < 0) any = {row, side};
  }
  return any;
}

}  // namespace

std::size_t RemovalPlan::ChosenCount() const {
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
                                                [](const PlannedRemoval& e) { return e.chosen; }));
}

// Unticked entries add nothing, so the total follows the front end's choices when it is asked for
// again.
std::int64_t RemovalPlan::ChosenSize() const {
  std::int64_t total = 0;
  for (const PlannedRemoval& entry : entries) {
    if (entry.chosen) total += entry.size;
  }
  return total;
}

std::string PlanDestination(const RemovalAction& action) {
  const std::string text = action.DestinationText();
  return text.empty() ? std::string("erased") : text;
}

bool ArePaired(const WorkingSets& sets, std::int32_t a, std::int32_t b) {
  return PairedInRows(sets, a, b);
}

RemovalPlan PlanAutoDeletion(const WorkingSets& sets, const RemovalAction& action,
                             const KeeperSetup& keeper) {
  RemovalPlan plan;
  KeeperFactsCache facts(sets, action, keeper);
  const ListedPairs listed(sets);
  // Stands in for the removals that have not happened: once a file is in here, later rows holding
  // it are skipped as if they had left the list.
  std::set<std::int32_t> gone;
  std::set<std::int32_t> kept_files;
  // For each file kept by its protected folder alone, the partners removed beside it.
  std::map<std::int32_t, std::vector<std::int32_t>> removed_beside_protected;
  for (int row = 0; row < ListedRows(sets); ++row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    if (gone.contains(pair.first) || gone.contains(pair.second)) continue;
    const auto count = static_cast<std::int32_t>(sets.files.size());
    // Both indices must be valid before any rating, path or fact is read through them.
    if (pair.first < 0 || pair.second < 0 || pair.first >= count || pair.second >= count) continue;
    if (!keeper.on) {
      // As auto delete's passes go when every removal succeeds.
      const int which = ChooseVictim(pair, sets.files, action);
      if (which == 0) {
        // A pair without a victim goes to HoldForRemote first and counts as protected only when
        // that returns false.
        if (!HoldForRemote(pair, sets.files, action, plan.remote_holds)) ++plan.protected_pairs;
        continue;
      }
      const std::int32_t victim = which == 1 ? pair.first : pair.second;
      const std::int32_t stays = which == 1 ? pair.second : pair.first;
      gone.insert(victim);
      plan.remote_holds.Removed(victim);
      const float victim_rating = sets.files[static_cast<std::size_t>(victim)].Rating();
      const float kept_rating = sets.files[static_cast<std::size_t>(stays)].Rating();
      // The first file goes only in the protection case, so that is tested before the ratings are
      // compared. Equal means exactly equal floats.
      const char* reason = which == 1                     ? kByProtection
                           : kept_rating == victim_rating ? kByListOrder
                                                          : kByRating;
      plan.entries.push_back(EntryOf(sets, facts, victim, stays, reason));
      continue;
    }
    const KeeperFacts& first = facts.Of(pair.first);
    const KeeperFacts& second = facts.Of(pair.second);
    if (first.is_protected && second.is_protected) {
      ++plan.protected_pairs;
      continue;
    }
    const KeeperChoice choice = ChooseKeeper(first, second, keeper.rules);
    const std::int32_t stays = choice.kept == 0 ? pair.first : pair.second;
    const std::int32_t victim = choice.kept == 0 ? pair.second : pair.first;
    // A file kept for an earlier pair stays, so no pair loses the partner it was left with.
    if (kept_files.contains(victim)) {
      // With rows A-B and B-C, if B was kept over A and the rules now prefer C to B, B still stays
      // and the row only raises held_pairs.
      ++plan.held_pairs;
      continue;
    }
    const std::string& victim_path = sets.files[static_cast<std::size_t>(victim)].path;
    const std::string& stays_path = sets.files[static_cast<std::size_t>(stays)].path;
    // Tested before `gone`, `kept_files` and the protected partners are updated, so a pair held
    // here leaves both files open to later rows.
    if (const RemoteHold hold = action.RemoteHoldFor(victim_path, stays_path);
        hold != RemoteHold::kNone) {
      plan.remote_holds.Hold(hold, victim, victim_path, stays_path);
      continue;
    }
    if (choice.rule == KeeperRule::kProtected) {
      // The first partner finds an empty list and passes. If protected P is paired with X and Y
      // and X goes first, Y may follow only when X-Y is a listed pair too; otherwise Y is held.
      std::vector<std::int32_t>& beside = removed_beside_protected[stays];
      const bool unrelated = std::any_of(beside.begin(), beside.end(), [&](std::int32_t other) {
        return !listed.Holds(other, victim);
      });
      if (unrelated) {
        ++plan.held_pairs;
        continue;
      }
      beside.push_back(victim);
    }
    // Recorded only after each test has passed, because later rows rely on these sets to know what
    // is gone and what must stay.
    gone.insert(victim);
    plan.remote_holds.Removed(victim);
    kept_files.insert(stays);
    plan.entries.push_back(EntryOf(sets, facts, victim, stays, choice.reason));
  }
  plan.destination = PlanDestination(action);
  return plan;
}

std::vector<std::int32_t> KeptByRules(const ResultGroup& group, const WorkingSets& sets,
                                      const RemovalAction& action, const KeeperSetup& keeper) {
  KeeperFactsCache facts(sets, action, keeper);
  std::vector<std::int32_t> kept;
  for (std::int32_t file : group.files) {
    if (facts.Of(file).is_protected) kept.push_back(file);
  }
  // An empty group returns an empty list here, so BestByRules below gets at least one file.
  if (!kept.empty() || group.files.empty()) return kept;
  std::vector<KeeperFacts> all;
  all.reserve(group.files.size());
  // Filled in group order, because the index BestByRules returns is applied to `group.files`.
  for (std::int32_t file : group.files) all.push_back(facts.Of(file));
  return {group.files[BestByRules(all, keeper.rules)]};
}

PlannedRemoval GroupVictimEntry(std::int32_t victim, const std::vector<std::int32_t>& kept,
                                const WorkingSets& sets, const RemovalAction& action,
                                KeeperFactsCache& facts, const KeeperSetup& keeper) {
  // With nothing kept, the victim is named as its own partner, so the lookups below still have an
  // index to use.
  std::int32_t partner = kept.empty() ? victim : kept.front();
  for (std::int32_t candidate : kept) {
    if (PairedInRows(sets, candidate, victim)) {
      partner = candidate;
      break;
    }
  }
  std::string reason;
  if (keeper.on) {
    // Only the reason is taken from this choice; which file goes was settled by the caller.
    reason = ChooseKeeper(facts.Of(partner), facts.Of(victim), keeper.rules).reason;
  } else {
    const bool guarded = action.HasProtectedFolders() &&
                         action.IsProtected(sets.files[static_cast<std::size_t>(partner)].path);
    reason = guarded ? kByProtection : "kept: best rating of the group";
  }
  return EntryOf(sets, facts, victim, partner, std::move(reason));
}

// Without protected folders both lists stay as they are. Otherwise each protected kept file is
// checked on its own against the victims paired with it, in the order of `victims`, so an earlier
// victim takes precedence over a later one.
void HoldBesideProtected(std::vector<std::int32_t>& kept, std::vector<std::int32_t>& victims,
                         const WorkingSets& sets, const RemovalAction& action) {
  if (!action.HasProtectedFolders()) return;
  const ListedPairs listed(sets);
  std::set<std::int32_t> held;
  for (const std::int32_t keeper : std::vector<std::int32_t>(kept)) {
    if (!action.IsProtected(sets.files[static_cast<std::size_t>(keeper)].path)) continue;
    // Starts empty for each protected file. With victims X, Y and Z all paired with it, X-Y listed
    // but X-Z not, X and Y remain victims and Z is held.
    std::vector<std::int32_t> beside;
    for (const std::int32_t victim : victims) {
      if (held.contains(victim) || !listed.Holds(keeper, victim)) continue;
      const bool unrelated = std::any_of(beside.begin(), beside.end(), [&](std::int32_t other) {
        return !listed.Holds(other, victim);
      });
      if (unrelated) {
        held.insert(victim);
      } else {
        beside.push_back(victim);
      }
    }
  }
  // Moved after the loops, so `victims` does not change while it is walked. `held` is a set, so
  // each file is appended once, in ascending index order.
  std::erase_if(victims, [&](std::int32_t file) { return held.contains(file); });
  kept.insert(kept.end(), held.begin(), held.end());
}

AutoDeleteResult RemovePlanned(Status& status, WorkingSets& sets, const Settings& settings,
                               RemovalAction& action, const RemovalPlan& plan,
                               const std::string& what) {
  RunObserver& observer = status.observer();
  AutoDeleteResult result;
  result.protected_pairs = plan.protected_pairs;
  result.remote_holds = plan.remote_holds;
  // Has to come before the loop, which tests for a stop request after each removal.
  status.ClearCancel();
  for (const PlannedRemoval& entry : plan.entries) {
    if (!entry.chosen) continue;
    if (action.halted()) break;  // the journal failed: nothing more goes
    // Searched afresh for each entry, since an earlier removal may have taken rows away and
    // shifted the others.
    const auto [row, side] = RowOf(sets, entry);
    if (row < 0) continue;
    SelectResultRow(observer, sets, row);
    // Set before the removal so that it goes with this entry's own reason; it is cleared after the
    // loop so the last reason does not linger.
    action.SetDecidingRule(entry.reason);
    // A returned text keeps the file out of `removed`, and LastIsRemark decides which list
    // receives it.
    if (std::optional<std::string> failure =
            DeleteFromPair(status, sets, settings, side, false, action)) {
      (action.LastIsRemark() ? result.remarks : result.failures).push_back(std::move(*failure));
    } else {
      result.removed.push_back(entry.path);
    }
    // Gives the front end a turn, so a stop can arrive before the test below. The entry just
    // handled stays done.
    observer.ProcessMessages();
    if (status.CancelRequested()) break;
  }
  action.SetDecidingRule({});
  // Other machines' files are never touched here: their hosts' plans are written now.
  try {
    // Reached after an early stop as well. An Error becomes one more failure line, so the summary
    // is still built.
    for (std::string& sentence : action.FinishPlans())
      result.remarks.push_back(std::move(sentence));
  } catch (const Error& failure) {
    result.failures.emplace_back(failure.what());
  }
  const int rows = sets.rows.Count();
  if (rows > 0) {
    // The selection may now lie past the end: with 4 rows left, 6 becomes 3, and -1 becomes 0.
    SelectResultRow(observer, sets, std::clamp(sets.rows.Selected(), 0, rows - 1));
    observer.PairToShow(sets.rows.Selected());
  } else {
    observer.PairToShow(-1);
  }
  result.summary = what + " removed " + action.RemovedText(result.removed.size());
  if (!result.failures.empty()) {
    result.summary += "; " + std::to_string(result.failures.size()) + " could not be removed";
  }
  // The held files join the same sentence, so the full stop waits until here and the space text
  // follows it.
  result.summary += result.remote_holds.SummaryText() + ".";
  if (action.ReportsSpace()) {
    result.space = action.SpaceText();
    result.summary += " " + result.space;
  }
  // The action's own remarks follow those gathered during the run, and the remote holds come last.
  result.remarks.insert(result.remarks.end(), action.remarks().begin(), action.remarks().end());
  for (std::string& line : result.remote_holds.Remarks()) result.remarks.push_back(std::move(line));
  return result;
}

}  // namespace duovex
