#include "app/pipeline.h"

#include "app/database_size.h"
#include "collect/file_list_builder.h"
#include "compare/candidate_search.h"
#include "core/error.h"
#include "db/loading_phase.h"
#include "image/exif_orientation.h"
#include "results/pair_viewer.h"
#include "results/result_list.h"

namespace duovex {

void DiscardWorkingSets(Application& app) {
  app.sets.Clear();
  ShowPair(app.toolkit, app.sets, app.settings, -1);
  app.toolkit.ListClear();
}

void SetUiLock(Application& app) {
  Toolkit& tk = app.toolkit;
  tk.SetEnabled(Control::BitBtn9, false);
  for (Control gauge : {Control::Gauge1, Control::Gauge2, Control::Gauge3, Control::Gauge4}) {
    app.status.SetGaugeProgress(gauge, 0);
  }
  tk.SetEnabled(Control::TabSheet1, false);
  tk.SetEnabled(Control::TabSheet6, false);
  tk.SetEnabled(Control::TabSheet4, false);
}

void LiftUiLock(Application& app) {
  Toolkit& tk = app.toolkit;
  tk.SetEnabled(Control::TabSheet1, true);
  tk.SetEnabled(Control::TabSheet6, true);
  tk.SetEnabled(Control::TabSheet4, true);
  tk.SetEnabled(Control::BitBtn9, true);
}

namespace {

void RunPhases(Application& app) {
  Status& status = app.status;
  WorkingSets& sets = app.sets;

  status.SetCurrentGauge(Control::Gauge1);
  MakeFileList(status, sets, app.scanned, app.fresh, app.excluded, app.settings.ExtraFormats);
  app.last_run.files_found = static_cast<long long>(sets.files.size());
  status.ThrowIfCancelled();

  status.SetCurrentGauge(Control::Gauge2);
  app.last_run.loading = LoadFiles(status, sets, app.database, app.settings);
  status.ThrowIfCancelled();

  const std::size_t n = sets.files.size();
  status.Log(": Comparing Started");
  status.SetCurrentGauge(Control::Gauge3);
  status.SetMaximum(100);
  if (n >= 2 && app.settings.TolerantMatching) sets.orientations = ReadOrientations(sets.files);
  if (n >= 2) FindSimilarPairs(status, sets, app.settings);
  status.Log(": Comparing Completed");
  status.SetProgress(status.Maximum());
  status.ThrowIfCancelled();

  status.SetCurrentGauge(Control::Gauge4);
  PrepareResults(status, sets, app.settings);
  app.last_run.pairs = static_cast<long long>(sets.pairs.size());
}

}  // namespace

RunOutcome RunScan(Application& app) {
  Toolkit& tk = app.toolkit;
  Status& status = app.status;

  DiscardWorkingSets(app);
  app.last_run = {};
  SetUiLock(app);
  status.ClearCancel();
  tk.SetEnabled(Control::BitBtnStop, true);

  RunOutcome outcome = RunOutcome::kCompleted;
  try {
    RunPhases(app);
  } catch (const Cancelled&) {
    outcome = RunOutcome::kStopped;
  } catch (const std::exception& error) {
    outcome = RunOutcome::kFailed;
    tk.ReportError(error.what());
  }
  status.ClearCancel();
  tk.SetEnabled(Control::BitBtnStop, false);

  if (outcome == RunOutcome::kStopped) status.Log(": Process Stopped");
  const char* caption = outcome == RunOutcome::kCompleted ? "Done"
                        : outcome == RunOutcome::kStopped ? "Stopped"
                                                          : "Failed";
  status.ShowProgressText(caption, "");
  status.SetOperation(kIdleOperationText);
  tk.ShowMainWindow();
  tk.RestoreApplication();
  ShowDatabaseSize(tk, app.data_folder());

  // The lock is lifted on every path, so a failed or stopped run never leaves the window unusable.
  LiftUiLock(app);
  tk.SetActivePage(kResultsPage);
  return outcome;
}

}  // namespace duovex
