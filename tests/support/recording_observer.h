#pragma once
// An observer that records what the engine reported, for tests: the progress of each phase,
// the texts a window would show for the events (the same words as the window, from
// app/status_texts.h), the log, the result list as the events mirror it, busy and idle, the
// pairs to show, errors and database sizes.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/status_texts.h"
#include "core/run_observer.h"

namespace duovex {

class RecordingObserver : public RunObserver {
 public:
  struct GaugeView {
    int progress = 0;
    int maximum = 100;
  };

  // --- What was reported.
  std::map<Phase, GaugeView> gauges;
  std::vector<Phase> phases_started;
  std::vector<Phase> phases_finished;
  std::vector<Step> steps;
  std::string operation;  // the current-operation line
  std::string caption;    // the window caption, " - Duovex" included
  std::string tray_hint;
  std::string tray_text;
  bool tray_framed = false;
  std::vector<BalloonText> balloons;
  std::string log;
  // The result list as the events mirrored it (tests check it agrees with the engine's rows).
  std::vector<std::string> list_lines;
  int list_selected = -1;
  int compactions = 0;  // batches of rows that left the list in one step
  std::vector<std::pair<int, int>> removal_progress;  // (done, total) of a bulk removal
  // "busy scan", "idle scan", ... in order; and what is busy now.
  std::vector<std::string> activity_events;
  std::vector<Activity> busy;
  std::vector<RunOutcome> run_ends;
  std::vector<std::string> errors;
  std::vector<int> pairs_shown;
  std::vector<std::int64_t> database_sizes;
  int process_messages_calls = 0;
  // Runs inside ProcessMessages, as a user's click would (e.g. pressing Stop mid-run).
  std::function<void()> on_process_messages;
  // Runs after each progress event is recorded.
  std::function<void(const ProgressEvent&)> on_progress;

  bool IsBusy() const { return !busy.empty(); }

  void PhaseStarted(Phase phase) override;
  void PhaseFinished(Phase phase) override;
  void StepStarted(Step step) override;
  void Progress(const ProgressEvent& event) override;
  void LogLine(const std::string& line) override;
  void Busy(Activity activity) override;
  void Idle(Activity activity) override;
  void RunEnded(RunOutcome outcome) override;
  void Failed(const std::string& text) override;
  void ResultsReady(std::int64_t pairs) override;
  void RowsChanged(const ResultRows& rows, RowsChange change, int row) override;
  void RemovalProgress(int done, int total) override;
  void PairToShow(int row) override;
  void DatabaseSize(std::int64_t bytes) override;
  void ProcessMessages() override;

 private:
  void ShowCaption(const CaptionText& shown);
};

// "scan", "load results", "auto delete".
std::string ActivityName(Activity activity);

}  // namespace duovex
