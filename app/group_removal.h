#pragma once
// "Keep the best" on groups of the result list (results/result_groups.h): every file of each
// chosen group goes but the one to keep, as one removal action (the same method, journal, undo
// and protected folders as a single Delete), through the same removal of a file and its rows.

#include <cstdint>
#include <string>
#include <vector>

#include "app/application.h"
#include "removal/removal.h"
#include "results/keeper_facts.h"
#include "results/result_groups.h"

namespace duovex {

// What a group keeps: its files under a protected folder when it has any (the protected copy
// is the one to keep, whatever the rating says, as auto delete does), otherwise its best file;
// unless RawJpegDuplicates, with the same-shot twin (a RAW and its own JPEG) of each kept file.
// The rest are its victims, ordered so each still has a pair in the list at its turn: the files
// farthest (in pairs) from the kept ones first.
// When every kept file is another machine's, the victims stay too (they join `kept`), counted
// in remote_holds: unless RemoteKeepers the local ones, and the remote ones always.
struct GroupPlan {
  std::vector<std::int32_t> kept;
  std::vector<std::int32_t> victims;
  RemoteHolds remote_holds;
};
// With keeper rules on, the rules choose the kept file (KeptByRules) and a file kept for its
// protected folder alone sees at most one of its partners go unless those are a pair too.
GroupPlan PlanGroup(const ResultGroup& group, const WorkingSets& sets, const RemovalAction& action,
                    const KeeperSetup* keeper = nullptr);

// The question to ask before RemoveAllButBest on `groups` (indexes into FoldIntoGroups of the
// current list): how many files go, where, and how many stay.
// With folding as the group view folds the list; a warning follows when the removal takes more
// than half of the files listed in a folder (of one that lists at least kFolderShareLeast).
std::string KeepBestQuestion(Application& app, const std::vector<int>& groups,
                             GroupFolding folding = GroupFolding::kConnected);
inline constexpr int kFolderShareLeast = 4;

struct GroupRemovalResult {
  std::vector<std::string> removed;   // paths, in the order of removal
  std::vector<std::string> failures;  // one text per file that could not be removed
  std::string summary;                // one sentence; also logged
  std::vector<std::string> remarks;   // as AutoDeleteResult::remarks
  RemoteHolds remote_holds;           // as AutoDeleteResult::remote_holds
};

// Removes every file but the kept ones of the chosen groups (indexes into FoldIntoGroups of the
// current list; others are ignored). The rows of removed files leave the list; a file that
// could not be removed keeps its rows. Afterwards the row nearest the one selected before is
// selected and shown, or the viewer is cleared when the list is empty.
GroupRemovalResult RemoveAllButBest(Application& app, const std::vector<int>& groups,
                                    GroupFolding folding = GroupFolding::kConnected);

}  // namespace duovex
