#pragma once
// The keeper rules of an application (its settings and preferred folders), and the plans of
// auto delete and "Keep best" that the front ends show before anything is removed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "results/keeper_facts.h"
#include "results/removal_plan.h"
#include "results/result_groups.h"

namespace duovex {

// Rule names one after another, separated by blanks, commas or line ends; '#' starts a comment
// up to the line's end. Empty text gives the default order. Throws Error naming the first
// unknown rule.
std::vector<KeeperRule> ParseKeeperRules(std::string_view text);

// The rules as the settings and the preferred folders give them (off unless KeepByRules).
// Throws Error for an unknown rule name in KeeperRules.
KeeperSetup KeeperSetupOf(const Application& app);

// The rules' choice for each pair of the list, in pair order; empty with the rules off.
std::vector<KeeperChoice> KeeperChoicesOfPairs(Application& app);

// The rules' choice for the pair in `row` alone (the one a page shows); nothing with the rules
// off, for a row outside the list or when KeeperRules names an unknown rule.
std::optional<KeeperChoice> KeeperChoiceOfRow(Application& app, int row);

// Auto delete's plan for the current list, with the application's removal setup and rules.
RemovalPlan PlanAutoDeletePairs(Application& app);
// "Keep best"'s plan for the chosen groups (indexes into FoldIntoGroups of the current list).
// With folding as the group view folds the list.
RemovalPlan PlanKeepBest(Application& app, const std::vector<int>& groups,
                         GroupFolding folding = GroupFolding::kConnected);
// Removes the chosen entries of a plan made by one of the two above, as one journaled action;
// `what` names the action in its summary ("Auto delete", "Keep the best").
AutoDeleteResult RemovePlannedFiles(Application& app, const RemovalPlan& plan,
                                    const std::string& what = "Auto delete");

// Auto delete after its plan was shown: the plan as confirmed, except that with the rules off
// and every entry still ticked the passes run as they always have (AutoDeletePairs).
AutoDeleteResult AutoDeleteAsPlanned(Application& app, const RemovalPlan& plan);
// "Keep best" after its plan was shown: RemoveAllButBest when every entry is still ticked,
// otherwise the ticked entries.
std::vector<std::string> KeepBestAsPlanned(Application& app, const std::vector<int>& groups,
                                           const RemovalPlan& plan,
                                           GroupFolding folding = GroupFolding::kConnected);

}  // namespace duovex
