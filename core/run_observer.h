#pragma once
// What the engine reports while it works, as typed events to one observer. The engine never
// names a window control: the desktop program maps these events to its widgets, the command
// line to its progress line, and the tests record them. Everything is called on the thread that
// runs the engine.

#include <cstdint>
#include <string>
#include <string_view>

namespace duovex {

class ResultRows;  // core/result_rows.h

// The four phases of a run, and the database optimisation, which reports like one.
enum class Phase { kFileList, kLoading, kComparing, kResults, kOptimizing };
inline constexpr int kPhaseCount = 5;

// Steps inside a phase that a front end may announce on their own.
enum class Step {
  kMakingFileList,
  kAutoSavingDatabase,
  kComparing,
  kPreparingResults,
  kIdle,  // nothing in progress any more
};

// Work during which the front end takes no other command (the window locks its pages).
enum class Activity { kScan, kLoadResults, kAutoDelete };

// How a run of the start command ended.
enum class RunOutcome { kCompleted, kStopped, kFailed };

struct ProgressEvent {
  Phase phase = Phase::kFileList;
  int done = 0;
  int total = 100;
  // The file the loading phase has just reached; empty otherwise.
  std::string_view current_file;
  // True when the phase's own loop moved on (a file loaded, a chunk compared); false when the
  // phase sets its scale up or fills it at its end.
  bool advanced = false;

  int Percent() const {  // Trunc(100 * done / total); 0 if total is 0
    return total <= 0 ? 0 : static_cast<int>(100LL * done / total);
  }
};

// How the result list changed; the rows themselves are WorkingSets::rows. kAppended: the rows
// from the one given to the end are new, the ones above it unchanged (pairs an undo brought
// back), so a list on screen keeps its selection and what it says of the count. kCompacted:
// rows anywhere in the list left it in one step (a batch of a bulk removal); the others kept
// their order and the selection followed its row.
enum class RowsChange { kReset, kRemoved, kSelected, kAppended, kCompacted };

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  virtual void PhaseStarted(Phase) {}
  virtual void PhaseFinished(Phase) {}
  virtual void StepStarted(Step) {}
  virtual void Progress(const ProgressEvent&) {}
  // One line of the operations log, with its time stamp and its CR LF.
  virtual void LogLine(const std::string&) {}
  virtual void Busy(Activity) {}
  virtual void Idle(Activity) {}
  virtual void RunEnded(RunOutcome) {}
  // An error that ended a command; the program goes on.
  virtual void Failed(const std::string&) {}
  // The results phase finished with this many pairs.
  virtual void ResultsReady(std::int64_t) {}
  // The result list changed: reset (cleared or refilled), row removed, row selected (-1: none).
  virtual void RowsChanged(const ResultRows&, RowsChange, int) {}
  // A bulk removal (auto delete, Keep best) has handled `done` of its `total` files.
  virtual void RemovalProgress(int /*done*/, int /*total*/) {}
  // The pair the Results page should show (-1: none).
  virtual void PairToShow(int) {}
  virtual void DatabaseSize(std::int64_t) {}
  // Lets queued input and painting happen; handlers may run inside it (a Stop button).
  virtual void ProcessMessages() {}
};

}  // namespace duovex
