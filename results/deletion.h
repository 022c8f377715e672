#pragma once
// Removing files of similar pairs from the Results page: one file by hand, or the worse file
// of every pair (auto delete). Removed files are erased or moved to the garbage folder; the
// pairs that contain them leave the pair list and the result list together. A file that is
// still there after its removal was not removed: that is logged and handed back for the
// caller to report, and its pairs stay.

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"
#include "removal/removal.h"

namespace duovex {

// which: 1 for the selected row's pair's first file, 2 for its second. Removes the file (garbage or
// erase, by AllowGarbage), then every row whose pair holds that file. The selection stays on
// the row after the removed one, moves up with removed rows above it, and falls back to the
// last row; with refresh set the observer is told to show it (or none).
// When the file is still there afterwards, a line naming it and the cause goes to the
// operations log, the rows and the selection stay, and that text is returned.
// No selected row: nothing happens.
std::optional<std::string> DeleteFromPair(Status& status, WorkingSets& sets,
                                          const Settings& settings, int which, bool refresh);
// The same as one file of a removal action: by its method, journal and protected folders. A
// protected file is not touched; its text says so and its rows stay.
std::optional<std::string> DeleteFromPair(Status& status, WorkingSets& sets,
                                          const Settings& settings, int which, bool refresh,
                                          RemovalAction& action);

inline constexpr const char* kAutoDeleteQuestion =
    "Are you sure want to automatically process the list of similar images?";

struct AutoDeleteResult {
  std::vector<std::string> removed;   // the paths removed, in the order of removal
  std::vector<std::string> failures;  // one text per file that could not be removed
  int protected_pairs = 0;            // rows kept because both files are protected
  int same_shot_pairs = 0;            // rows kept as a RAW and its own JPEG
  // With the trash or protected folders: one sentence of what was removed, where, what failed;
  // with the garbage folder's extras (structure, sidecars, links) also the space it freed.
  std::string summary;
  // Sidecars that stayed and pairs a replacement kept as not byte-identical, one line each.
  std::vector<std::string> remarks;
  std::string space;  // RemovalAction::SpaceText, when the action reports the space it freed
  // Files left because their only better copy is another machine's, and pairs of two remote
  // files; the summary counts them and the remarks name the local ones.
  RemoteHolds remote_holds;
};

// Auto delete, once the user has confirmed it (the question is the front end's to ask, see
// AutoDeleteQuestion): with the four working pages disabled, removes the second
// file of the top pair once per row the list had at the start. A pair whose second file could
// not be removed stays in the list, and the passes go on below it; a file that failed once is
// not tried again. The pages are enabled again on every path and the Results page is shown.
// A stop requested on status while messages are processed ends the passes after the current
// file.
AutoDeleteResult AutoDelete(Status& status, WorkingSets& sets, const Settings& settings);
// The question a front end asks before auto delete: the plain one, then a line with how many
// files go and where (garbage folder, trash, erased), and the pairs protected folders keep.
std::string AutoDeleteQuestion(Status& status, const WorkingSets& sets, const Settings& settings,
                               const RemovalSetup& setup);

// The same as one removal action under `setup`. The file removed from a pair is the second,
// unless that one is protected: then the first (the protected copy is the one to keep, whatever
// the rating says), and a pair of two protected files stays in the list. With the trash or
// protected folders the result has a summary.
AutoDeleteResult AutoDelete(Status& status, WorkingSets& sets, const Settings& settings,
                            const RemovalSetup& setup);

// Which file of a pair a removal action takes: 2 (the second), 1 (the first, when only the
// second is protected) or 0 (both are protected, they are a RAW and its own JPEG the action
// keeps, see IsKeptShot, or the file that would stay is another machine's, see RemoteHoldOfPair).
int ChooseVictim(const PairEntry& pair, const std::vector<WorkingFile>& files,
                 const RemovalAction& action);

// Why the pair stays for the remote rule (removal/remote_keepers.h), with the file that would
// have gone; {kNone, -1} when it does not.
std::pair<RemoteHold, std::int32_t> RemoteHoldOfPair(const PairEntry& pair,
                                                     const std::vector<WorkingFile>& files,
                                                     const RemovalAction& action);
// Counts a pair ChooseVictim keeps by the remote rule into `holds`; false for any other pair.
bool HoldForRemote(const PairEntry& pair, const std::vector<WorkingFile>& files,
                   const RemovalAction& action, RemoteHolds& holds);

// Whether the action keeps both files of the pair as a RAW and its own JPEG.
bool IsKeptShot(const PairEntry& pair, const std::vector<WorkingFile>& files,
                const RemovalAction& action);

struct AutoDeletePlan {
  int files = 0;             // files auto delete removes when every removal succeeds
  int protected_pairs = 0;   // rows it keeps because both files are protected
  int same_shot_pairs = 0;   // rows it keeps as a RAW and its own JPEG
  RemoteHolds remote_holds;  // files and pairs it keeps by the remote rule
};
AutoDeletePlan PlanAutoDelete(const std::vector<PairEntry>& pairs,
                              const std::vector<WorkingFile>& files, const RemovalAction& action);

// Tells the front end a bulk removal is under way (its pages locked) however it ends.
class BusyWhileRemoving {
 public:
  BusyWhileRemoving(RunObserver& observer, Activity activity)
      : observer_(observer), activity_(activity) {
    observer_.Busy(activity_);
  }
  ~BusyWhileRemoving() { observer_.Idle(activity_); }
  BusyWhileRemoving(const BusyWhileRemoving&) = delete;
  BusyWhileRemoving& operator=(const BusyWhileRemoving&) = delete;

 private:
  RunObserver& observer_;
  Activity activity_;
};

// One text for the window or the terminal: the single failure, or every failure under a count.
std::string RemovalFailuresText(const std::vector<std::string>& failures);

}  // namespace duovex
