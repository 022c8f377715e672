/*
 * Turns the rule text and the preferred folders into a KeeperSetup, and uses it to choose between
 * the files of a pair, to plan removals and to carry out a confirmed plan. Planning and removing
 * are separate calls: a front end gets a RemovalPlan, may untick entries, and hands it back to
 * AutoDeleteAsPlanned or KeepBestAsPlanned. These pick between the ordinary removal, which works
 * out its victims itself, and RemovePlannedFiles, which follows the plan's entries. Plans and
 * group indexes refer to the current list, so they must be used before it changes.
 */
#include "app/keeper_setup.h"

#include <set>

#include "app/group_removal.h"
#include "app/operations.h"
#include "app/safe_removal.h"
#include "core/error.h"

namespace duovex {

std::vector<KeeperRule> ParseKeeperRules(std::string_view text) {
  std::vector<KeeperRule> rules;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a final line end, find gives npos and min turns it into the text's size; `at` then
    // lands one past the end and the loop stops.
    const std::size_t line_end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, line_end - at);
    // The comment is cut off before the line is split, so "metadata # larger-file" yields only
    // metadata.
    line = line.substr(0, std::min(line.find('#'), line.size()));
    std::size_t word = 0;
    while (word < line.size()) {
      // Runs of separators are skipped together, so "metadata,, larger-file" gives two names and
      // no empty one between them.
      const std::size_t start = line.find_first_not_of(" \t\r,", word);
      if (start == std::string_view::npos) break;
      const std::size_t end = std::min(line.find_first_of(" \t\r,", start), line.size());
      const std::string_view name = line.substr(start, end - start);
      const std::optional<KeeperRule> rule = KeeperRuleNamed(name);
      if (!rule) {
        throw Error("Unknown keeper rule '" + std::string(name) +
                    "' (known: protected, preferred-folders, original-format, more-pixels, "
                    "jpeg-quality, larger-file, metadata, earliest-capture, shorter-path)");
      }
      // Rules keep the order of the text, and a name written twice is entered twice.
      rules.push_back(*rule);
      word = end;
    }
    at = line_end + 1;
  }
  // Text holding only comments or separators counts as empty too.
  return rules.empty() ? DefaultKeeperRules() : rules;
}

KeeperSetup KeeperSetupOf(const Application& app) {
  KeeperSetup setup;
  setup.on = app.settings.KeepByRules;
  // With the rules off the text isn't parsed, so an unknown name in it throws nothing.
  if (!setup.on) return setup;
  setup.rules.order = ParseKeeperRules(app.settings.KeeperRules);
  for (const FolderEntry& entry : app.preferred_folders.entries()) {
    // "/a/b//" becomes "/a/b", while the size check leaves the root "/" whole.
    std::string folder = entry.path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    setup.preferred_folders.push_back(folder);
  }
  setup.rules.preferred_count = setup.preferred_folders.size();
  return setup;
}

std::vector<KeeperChoice> KeeperChoicesOfPairs(Application& app) {
  const KeeperSetup keeper = KeeperSetupOf(app);
  if (!keeper.on) return {};
  const RemovalSetup setup = RemovalSetupOf(app);
  const RemovalAction action(app.status, app.settings, setup);
  KeeperFactsCache facts(app.sets, action, keeper);
  std::vector<KeeperChoice> choices;
  choices.reserve(app.sets.pairs.size());
  for (const PairEntry& pair : app.sets.pairs) {
    // One choice is added for each pair and none is skipped, so a choice's index is also its
    // pair's row.
    choices.push_back(ChooseKeeper(facts.Of(pair.first), facts.Of(pair.second), keeper.rules));
  }
  return choices;
}

std::optional<KeeperChoice> KeeperChoiceOfRow(Application& app, int row) {
  if (!app.settings.KeepByRules || row < 0 ||
      static_cast<std::size_t>(row) >= app.sets.pairs.size()) {
    return std::nullopt;
  }
  const PairEntry& pair = app.sets.pairs[static_cast<std::size_t>(row)];
  const auto files = static_cast<std::int32_t>(app.sets.files.size());
  // Both file indexes are checked before the facts are looked up, so a pair naming a file outside
  // the list gives no choice.
  if (pair.first < 0 || pair.second < 0 || pair.first >= files || pair.second >= files) {
    return std::nullopt;
  }
  try {
    const KeeperSetup keeper = KeeperSetupOf(app);
    const RemovalSetup setup = RemovalSetupOf(app);
    const RemovalAction action(app.status, app.settings, setup);
    KeeperFactsCache facts(app.sets, action, keeper);
    return ChooseKeeper(facts.Of(pair.first), facts.Of(pair.second), keeper.rules);
  } catch (const Error&) {
    return std::nullopt;  // an unknown rule: the removal itself names it
  }
}

RemovalPlan PlanAutoDeletePairs(Application& app) {
  const RemovalSetup setup = RemovalSetupOf(app);
  const RemovalAction action(app.status, app.settings, setup);
  return PlanAutoDeletion(app.sets, action, KeeperSetupOf(app));
}

RemovalPlan PlanKeepBest(Application& app, const std::vector<int>& groups, GroupFolding folding) {
  const RemovalSetup setup = RemovalSetupOf(app);
  const RemovalAction action(app.status, app.settings, setup);
  const KeeperSetup keeper = KeeperSetupOf(app);
  KeeperFactsCache facts(app.sets, action, keeper);
  RemovalPlan plan;
  const std::vector<ResultGroup> all = FoldIntoGroups(app.sets, folding);
  // The set sorts the indexes and drops repeats: 3, 1, 3 plans group 1, then group 3, each once.
  // The indexes mean the intended groups only if `folding` is the one they were taken from.
  for (int index : std::set<int>(groups.begin(), groups.end())) {
    if (index < 0 || static_cast<std::size_t>(index) >= all.size()) continue;
    const GroupPlan group =
        PlanGroup(all[static_cast<std::size_t>(index)], app.sets, action, &keeper);
    for (std::int32_t victim : group.victims) {
      // Each entry is made with all the files its group keeps, not just the first.
      plan.entries.push_back(GroupVictimEntry(victim, group.kept, app.sets, action, facts, keeper));
    }
    // Holds are added even for a group left without victims, so the plan can still report what was
    // held back.
    plan.remote_holds.Add(group.remote_holds);
  }
  plan.destination = PlanDestination(action);
  return plan;
}

AutoDeleteResult RemovePlannedFiles(Application& app, const RemovalPlan& plan,
                                    const std::string& what) {
  // The setup and action are built from the settings at the time of removal, not carried over from
  // when the plan was made.
  const RemovalSetup setup = RemovalSetupOf(app);
  RemovalAction action(app.status, app.settings, setup);
  AutoDeleteResult result = RemovePlanned(app.status, app.sets, app.settings, action, plan, what);
  app.last_removal_space = result.space;
  app.status.Log(": " + result.summary);
  LogRemoteHolds(app.status, result.remote_holds);
  return result;
}

}  // namespace duovex

namespace duovex {

AutoDeleteResult AutoDeleteAsPlanned(Application& app, const RemovalPlan& plan) {
  // With the rules on, the plan is followed even when every entry is ticked. With them off, 5 of 5
  // ticked runs AutoDeletePairs, which doesn't receive the plan, and 4 of 5 removes the planned
  // entries.
  if (!app.settings.KeepByRules && plan.ChosenCount() == plan.entries.size()) {
    return AutoDeletePairs(app);
  }
  return RemovePlannedFiles(app, plan);
}

std::vector<std::string> KeepBestAsPlanned(Application& app, const std::vector<int>& groups,
                                           const RemovalPlan& plan, GroupFolding folding) {
  // Here the keeper rules play no part in the choice. RemoveAllButBest plans the groups afresh, so
  // it matches what was shown only while the list and settings are unchanged. A plan without
  // entries also goes this way, since 0 equals 0.
  if (plan.ChosenCount() == plan.entries.size()) {
    return RemoveAllButBest(app, groups, folding).failures;
  }
  return RemovePlannedFiles(app, plan, "Keep the best").failures;
}

}  // namespace duovex
