#include "app/pipeline.h"

#include "app/database_size.h"
#include "app/decisions.h"
#include "app/live_limit.h"
#include "collect/file_list_builder.h"
#include "core/error.h"
#include "core/thread_count.h"
#include "db/loading_phase.h"
#include "image/exif_orientation.h"
#include "results/listed_digests.h"
#include "results/result_list.h"

namespace duovex {

void DiscardWorkingSets(Application& app) {
  app.sets.Clear();
  app.live_limit.Clear();
  app.observer.PairToShow(-1);
  app.observer.RowsChanged(app.sets.rows, RowsChange::kReset, -1);
}

void ResetRunProgress(Application& app) {
  for (Phase phase : {Phase::kFileList, Phase::kLoading, Phase::kComparing, Phase::kResults}) {
    app.status.SetPhaseProgress(phase, 0);
  }
}

namespace {

void RunPhases(Application& app) {
  Status& status = app.status;
  WorkingSets& sets = app.sets;

  status.StartPhase(Phase::kFileList);
  MakeFileList(status, sets, app.scanned, app.fresh, app.excluded, app.settings.ExtraFormats,
               app.settings.RawFormats, ThreadCount(app.settings.Threads));
  app.last_run.files_found = static_cast<long long>(sets.files.size());
  status.FinishPhase(Phase::kFileList);
  status.ThrowIfCancelled();

  status.StartPhase(Phase::kLoading);
  app.last_run.loading = LoadFiles(status, sets, app.database, app.settings);
  status.FinishPhase(Phase::kLoading);
  status.ThrowIfCancelled();

  const std::size_t n = sets.files.size();
  status.Log(": Comparing Started");
  status.StartPhase(Phase::kComparing);
  status.SetMaximum(100);
  if (n >= 2 && app.settings.TolerantMatching) sets.orientations = ReadOrientations(sets.files);
  if (n >= 2) FindPairsOfRun(app);
  status.Log(": Comparing Completed");
  status.SetProgress(status.Maximum());
  status.FinishPhase(Phase::kComparing);
  status.ThrowIfCancelled();

  status.StartPhase(Phase::kResults);
  CompleteListedContentDigests(app.observer, sets, app.database);
  ApplyDecisions(app);
  PrepareResults(status, sets, app.settings);
  app.last_run.pairs = static_cast<long long>(sets.pairs.size());
  status.FinishPhase(Phase::kResults);
}

}  // namespace

RunOutcome RunScan(Application& app) {
  RunObserver& observer = app.observer;
  Status& status = app.status;

  DiscardWorkingSets(app);
  app.last_run = {};
  ResetRunProgress(app);
  observer.Busy(Activity::kScan);
  status.ClearCancel();

  RunOutcome outcome = RunOutcome::kCompleted;
  try {
    RunPhases(app);
  } catch (const Cancelled&) {
    outcome = RunOutcome::kStopped;
  } catch (const std::exception& error) {
    outcome = RunOutcome::kFailed;
    observer.Failed(error.what());
  }
  status.ClearCancel();

  if (outcome == RunOutcome::kStopped) status.Log(": Process Stopped");
  observer.RunEnded(outcome);
  status.StartStep(Step::kIdle);
  ReportDatabaseSize(observer, app.data_folder());
  // Idle on every path, so a failed or stopped run never leaves a front end locked.
  observer.Idle(Activity::kScan);
  return outcome;
}

}  // namespace duovex
