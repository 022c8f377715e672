/*
 * Runs a scan: RunScan empties the previous state, reports busy and hands over to RunPhases, which
 * lists the files, loads their fingerprints, compares them and prepares the results. The phases
 * pass their data on through app.sets, so their order is fixed, and leave counts in app.last_run.
 * A stop or a failure leaves RunPhases as an exception, which RunScan turns into the outcome
 * before its closing reports.
 */
#include "app/pipeline.h"

#include "app/database_size.h"
#include "app/decisions.h"
#include "app/live_limit.h"
#include "app/remote_pictures.h"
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
  // The candidates belong to the sets just emptied; with the bound back at 0, RelistAtLimit does
  // nothing until a run sets it again.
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

void AddRemoteOfRun(Application& app) {
  RemotePicturesAdded remote = AddRemotePictures(app.sets, app.database, app.settings);
  for (const std::string& problem : remote.problems) app.status.Log(": " + problem);
  if (remote.added > 0) {
    app.status.Log(": Remote pictures: " + std::to_string(remote.added));
  }
  if (remote.other_mode > 0) {
    app.status.Log(": Remote pictures left out, fingerprinted only in the other cutting mode: " +
                   std::to_string(remote.other_mode));
  }
  app.last_run.remote_pictures = remote.added;
  app.remote_facts = std::move(remote.facts);
}

void RunPhases(Application& app) {
  Status& status = app.status;
  WorkingSets& sets = app.sets;

  status.StartPhase(Phase::kFileList);
  MakeFileList(status, sets, app.scanned, app.fresh, app.excluded, app.settings.ExtraFormats,
               app.settings.RawFormats, ThreadCount(app.settings.Threads));
  // Counted before remote pictures join the list, so they are not in this number.
  app.last_run.files_found = static_cast<long long>(sets.files.size());
  status.FinishPhase(Phase::kFileList);
  status.ThrowIfCancelled();

  status.StartPhase(Phase::kLoading);
  app.last_run.loading = LoadFiles(status, sets, app.database, app.settings);
  // Cleared even when remote pictures are not compared, so facts of an earlier run do not linger.
  app.remote_facts.clear();
  if (app.compare_remote) AddRemoteOfRun(app);
  status.FinishPhase(Phase::kLoading);
  status.ThrowIfCancelled();

  // Taken after the remote pictures are added: one local file and one remote make 2, enough to
  // compare.
  const std::size_t n = sets.files.size();
  status.Log(": Comparing Started");
  status.StartPhase(Phase::kComparing);
  status.SetMaximum(100);
  if (n >= 2 && app.settings.TolerantMatching)
    sets.orientations = ReadOrientations(sets.files, ThreadCount(app.settings.Threads));
  if (n >= 2) FindPairsOfRun(app);
  status.Log(": Comparing Completed");
  status.SetProgress(status.Maximum());
  status.FinishPhase(Phase::kComparing);
  status.ThrowIfCancelled();

  status.StartPhase(Phase::kResults);
  CompleteListedContentDigests(app.observer, sets, app.database);
  ApplyDecisions(app);
  PrepareResults(status, sets, app.settings);
  // Counted last, so the number is of the pairs left after the decisions and the results phase.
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
  // A stop requested before the run would otherwise end it at the first ThrowIfCancelled.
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
  // A stop that came too late for the last check must not carry over into later work.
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
