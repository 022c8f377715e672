/*
 * Writes the engine's events down as plain state that a test can read back. Steps, progress and
 * the end of a run pass through the text functions, and ShowCaption sets the caption and tray
 * fields together from one result. Removals and selections edit a separate copy of the result list
 * from the event alone, so that a wrong event shows up as a difference from the engine's rows.
 */
#include "tests/support/recording_observer.h"

#include <algorithm>

#include "core/result_rows.h"

namespace duovex {

std::string ActivityName(Activity activity) {
  switch (activity) {
    case Activity::kScan: return "scan";
    case Activity::kLoadResults: return "load results";
    case Activity::kAutoDelete: return "auto delete";
  }
  return "?";
}

void RecordingObserver::PhaseStarted(Phase phase) { phases_started.push_back(phase); }
void RecordingObserver::PhaseFinished(Phase phase) { phases_finished.push_back(phase); }

// The operation line changes with each step, but a step without a caption leaves the last one
// standing.
void RecordingObserver::StepStarted(Step step) {
  steps.push_back(step);
  operation = OperationText(step);
  if (const std::optional<CaptionText> shown = CaptionOf(step)) ShowCaption(*shown);
}

void RecordingObserver::Progress(const ProgressEvent& event) {
  gauges[event.phase] = {event.done, event.total};
  if (const std::optional<std::string> text = OperationText(event)) operation = *text;
  if (const std::optional<CaptionText> shown = CaptionOf(event)) ShowCaption(*shown);
  if (on_progress) on_progress(event);
}

void RecordingObserver::ShowCaption(const CaptionText& shown) {
  caption = WindowCaption(shown);
  tray_hint = caption;
  tray_text = shown.tray_text;
  tray_framed = !shown.tray_text.empty();
}

void RecordingObserver::LogLine(const std::string& line) { log += line; }

void RecordingObserver::Busy(Activity activity) {
  activity_events.push_back("busy " + ActivityName(activity));
  busy.push_back(activity);
}

// Takes out one entry, so an activity begun twice needs two ends before IsBusy turns false. An end
// without a start changes activity_events only.
void RecordingObserver::Idle(Activity activity) {
  activity_events.push_back("idle " + ActivityName(activity));
  if (auto it = std::find(busy.begin(), busy.end(), activity); it != busy.end()) busy.erase(it);
}

void RecordingObserver::RunEnded(RunOutcome outcome) {
  run_ends.push_back(outcome);
  ShowCaption(CaptionOf(outcome));
}

void RecordingObserver::Failed(const std::string& text) { errors.push_back(text); }

void RecordingObserver::ResultsReady(std::int64_t pairs) {
  balloons.push_back(ResultsBalloon(pairs));
}

void RecordingObserver::RowsChanged(const ResultRows& rows, RowsChange change, int row) {
  switch (change) {
    case RowsChange::kReset:
      list_lines = rows.Texts();
      list_selected = -1;
      break;
    // Later rows move up by one: with row 5 selected, removing row 2 selects 4, and removing row 5
    // selects none.
    case RowsChange::kRemoved:
      if (row < 0 || row >= static_cast<int>(list_lines.size())) return;
      list_lines.erase(list_lines.begin() + row);
      if (list_selected == row)
        list_selected = -1;
      else if (list_selected > row)
        --list_selected;
      break;
    case RowsChange::kSelected:
      list_selected = (row >= 0 && row < static_cast<int>(list_lines.size())) ? row : -1;
      break;
    case RowsChange::kAppended:
      if (row < 0 || row > rows.Count()) return;
      // row is the first new row: with row 3 and a count of 5, rows 3 and 4 are copied. Cutting
      // the list back to row first keeps a repeated event from doubling lines.
      list_lines.resize(static_cast<std::size_t>(row));
      for (int k = row; k < rows.Count(); ++k) list_lines.push_back(rows.Texts()[k]);
      break;
    case RowsChange::kCompacted:
      list_lines = rows.Texts();
      list_selected = rows.Selected();
      ++compactions;
      break;
  }
}

void RecordingObserver::RemovalProgress(int done, int total) {
  removal_progress.emplace_back(done, total);
}

void RecordingObserver::PairToShow(int row) { pairs_shown.push_back(row); }
void RecordingObserver::DatabaseSize(std::int64_t bytes) { database_sizes.push_back(bytes); }

void RecordingObserver::ProcessMessages() {
  ++process_messages_calls;
  if (on_process_messages) on_process_messages();
}

}  // namespace duovex
