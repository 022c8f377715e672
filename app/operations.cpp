#include "app/operations.h"

#include <exception>
#include <utility>

#include "app/database_size.h"
#include "app/decisions.h"
#include "app/keeper_setup.h"
#include "app/pipeline.h"
#include "app/safe_removal.h"
#include "core/error.h"
#include "results/listed_digests.h"
#include "results/result_list.h"
#include "results/result_rows_view.h"
#include "results/results_file.h"

namespace duovex {
namespace {

void FillPhase(Status& status, Phase phase) {
  status.SetPhaseTotal(phase, 100);
  status.SetPhaseProgress(phase, 100);
}

// The whole file is parsed before anything reaches the database, so a damaged file adds no
// record; the new sets replace the (already discarded) old ones only when they are complete.
void LoadResults(Application& app, const std::string& path) {
  Status& status = app.status;
  ResultsFileContent content = ReadResultsFile(path);
  FillPhase(status, Phase::kFileList);

  WorkingSets loaded;
  for (std::size_t i = 0; i < content.paths.size(); ++i) {
    // Files of a results file carry no source tag: none gets the scanned-folder bonus.
    loaded.fingerprints.push_back(app.database.AddToDatabase(content.paths[i], content.records[i]));
    loaded.files.push_back({std::move(content.paths[i]), 0});
  }
  status.SetPhaseTotal(Phase::kLoading, 100);
  loaded.pairs = std::move(content.pairs);
  status.SetPhaseProgress(Phase::kLoading, 100);
  FillPhase(status, Phase::kComparing);

  app.sets = std::move(loaded);
  status.StartPhase(Phase::kResults);
  CompleteListedContentDigests(app.observer, app.sets, app.database);
  // The person's decisions hold for a saved list as for a run: its files are matched by their
  // bytes as they are now.
  app.last_run.decided_hidden = 0;
  app.last_run.decided_shown = 0;
  ApplyDecisions(app);
  PrepareResults(status, app.sets, app.settings);
  status.FinishPhase(Phase::kResults);
}

}  // namespace

void SaveResultsList(Application& app, const std::string& path) {
  WriteResultsFile(path, app.sets);
}

void LoadResultsList(Application& app, const std::string& path) {
  RunObserver& observer = app.observer;
  DiscardWorkingSets(app);
  ResetRunProgress(app);
  observer.Busy(Activity::kLoadResults);

  std::exception_ptr failure;
  try {
    LoadResults(app, path);
  } catch (...) {
    failure = std::current_exception();
    // Leave no half-built result list behind: the sets are empty and the viewer cleared.
    try {
      DiscardWorkingSets(app);
    } catch (const std::exception&) {
    }
  }
  try {
    ReportDatabaseSize(observer, app.data_folder());
  } catch (const std::exception&) {
  }
  // Idle after an error too, so a damaged file never leaves a front end locked.
  observer.Idle(Activity::kLoadResults);
  if (failure) std::rethrow_exception(failure);
}

std::optional<std::string> RemoveFileOfPair(Application& app, int row, int side) {
  if (row < 0 || row >= app.sets.rows.Count()) {
    throw Error("List index out of bounds (" + std::to_string(row) + ")");
  }
  SelectResultRow(app.observer, app.sets, row);
  const RemovalSetup setup = RemovalSetupOf(app);
  RemovalAction action(app.status, app.settings, setup);
  std::optional<std::string> failure =
      DeleteFromPair(app.status, app.sets, app.settings, side, true, action);
  app.last_removal_space = action.ReportsSpace() ? action.SpaceText() : std::string();
  return failure;
}

std::string AutoDeleteQuestion(Application& app) {
  if (app.settings.KeepByRules) {
    const RemovalPlan plan = PlanAutoDeletePairs(app);
    const RemovalSetup setup = RemovalSetupOf(app);
    const RemovalAction action(app.status, app.settings, setup);
    return std::string(kAutoDeleteQuestion) + "\n\n" + action.WillRemoveText(plan.entries.size()) +
           plan.remote_holds.QuestionText();
  }
  return AutoDeleteQuestion(app.status, app.sets, app.settings, RemovalSetupOf(app));
}

AutoDeleteResult AutoDeletePairs(Application& app) {
  // With the keeper rules the plan decides; without them the passes stay as they always were.
  if (app.settings.KeepByRules) return RemovePlannedFiles(app, PlanAutoDeletePairs(app));
  AutoDeleteResult result = AutoDelete(app.status, app.sets, app.settings, RemovalSetupOf(app));
  app.last_removal_space = result.space;
  if (!result.summary.empty()) app.status.Log(": " + result.summary);
  LogRemoteHolds(app.status, result.remote_holds);
  return result;
}

FingerprintImport ImportFingerprints(Application& app, const std::vector<std::string>& bundles) {
  FingerprintImport done;
  done.report =
      ImportBundles(app.database, bundles, {.cut_fields = app.settings.CutsBorders()}, app.status);
  app.database.SaveDatabase();
  ReportDatabaseSize(app.observer, app.data_folder());
  const ImportReport& r = done.report;
  done.summary = "Imported " + std::to_string(r.imported) + " fingerprints (" +
                 std::to_string(r.unchanged) + " already in the database, " +
                 std::to_string(r.changed + r.missing) + " of files changed or gone); " +
                 std::to_string(r.remote) +
                 " of other machines kept as remote records (host:/path), never opened here.";
  for (const std::string& problem : r.problems) app.status.Log(": " + problem);
  app.status.Log(": " + done.summary);
  return done;
}

DatabaseSizes OptimizeDatabase(Application& app) {
  Status& status = app.status;
  const std::string data_folder = app.data_folder();
  DatabaseSizes sizes;
  sizes.before = DatabaseSizeBytes(data_folder);
  status.SetPhaseProgress(Phase::kOptimizing, 0);
  status.StartPhase(Phase::kOptimizing);
  try {
    app.database.OptimizeDatabase(status);
  } catch (...) {
    ReportDatabaseSize(app.observer, data_folder);
    status.SetPhaseProgress(Phase::kOptimizing, 0);
    status.FinishPhase(Phase::kOptimizing);
    throw;
  }
  sizes.after = DatabaseSizeBytes(data_folder);
  app.observer.DatabaseSize(sizes.after);
  status.SetPhaseProgress(Phase::kOptimizing, 0);
  status.FinishPhase(Phase::kOptimizing);
  return sizes;
}

}  // namespace duovex
