#include "app/operations.h"

#include <exception>
#include <utility>

#include "app/database_size.h"
#include "app/pipeline.h"
#include "app/safe_removal.h"
#include "core/error.h"
#include "results/result_list.h"
#include "results/result_rows_view.h"
#include "results/results_file.h"

namespace duovex {
namespace {

void FillGauge(Status& status, Control gauge) {
  status.SetGaugeMaximum(gauge, 100);
  status.SetGaugeProgress(gauge, 100);
}

// The whole file is parsed before anything reaches the database, so a damaged file adds no
// record; the new sets replace the (already discarded) old ones only when they are complete.
void LoadResults(Application& app, const std::string& path) {
  Status& status = app.status;
  ResultsFileContent content = ReadResultsFile(path);
  FillGauge(status, Control::Gauge1);

  WorkingSets loaded;
  for (std::size_t i = 0; i < content.paths.size(); ++i) {
    // Files of a results file carry no source tag: none gets the scanned-folder bonus.
    loaded.fingerprints.push_back(app.database.AddToDatabase(content.paths[i], content.records[i]));
    loaded.files.push_back({std::move(content.paths[i]), 0});
  }
  status.SetGaugeMaximum(Control::Gauge2, 100);
  loaded.pairs = std::move(content.pairs);
  status.SetGaugeProgress(Control::Gauge2, 100);
  FillGauge(status, Control::Gauge3);

  app.sets = std::move(loaded);
  status.SetCurrentGauge(Control::Gauge4);
  PrepareResults(status, app.sets, app.settings);
}

}  // namespace

void SaveResultsList(Application& app, const std::string& path) {
  WriteResultsFile(path, app.sets);
}

void LoadResultsList(Application& app, const std::string& path) {
  Toolkit& toolkit = app.toolkit;
  DiscardWorkingSets(app);
  SetUiLock(app);
  toolkit.SetActivePage(kProcessPage);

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
    ShowDatabaseSize(toolkit, app.data_folder());
  } catch (const std::exception&) {
  }
  // The lock is lifted after an error too, so a damaged file never leaves the window locked.
  LiftUiLock(app);
  if (failure) std::rethrow_exception(failure);
  toolkit.SetActivePage(kResultsPage);
}

std::optional<std::string> RemoveFileOfPair(Application& app, int row, int side) {
  if (row < 0 || row >= app.sets.rows.Count()) {
    throw Error("List index out of bounds (" + std::to_string(row) + ")");
  }
  SelectResultRow(app.toolkit, app.sets, row);
  const RemovalSetup setup = RemovalSetupOf(app);
  RemovalAction action(app.status, app.settings, setup);
  return DeleteFromPair(app.status, app.sets, app.settings, side, true, action);
}

std::string AutoDeleteQuestion(Application& app) {
  return AutoDeleteQuestion(app.status, app.sets, app.settings, RemovalSetupOf(app));
}

AutoDeleteResult AutoDeletePairs(Application& app) {
  AutoDeleteResult result = AutoDelete(app.status, app.sets, app.settings, RemovalSetupOf(app));
  if (!result.summary.empty()) app.status.Log(": " + result.summary);
  return result;
}

DatabaseSizes OptimizeDatabase(Application& app) {
  Status& status = app.status;
  const std::string data_folder = app.data_folder();
  DatabaseSizes sizes;
  sizes.before = DatabaseSizeBytes(data_folder);
  status.SetGaugeProgress(Control::Gauge6, 0);
  status.SetCurrentGauge(Control::Gauge6);
  try {
    app.database.OptimizeDatabase(status);
  } catch (...) {
    ShowDatabaseSize(app.toolkit, data_folder);
    status.SetGaugeProgress(Control::Gauge6, 0);
    throw;
  }
  sizes.after = DatabaseSizeBytes(data_folder);
  ShowDatabaseSize(app.toolkit, data_folder);
  status.SetGaugeProgress(Control::Gauge6, 0);
  return sizes;
}

}  // namespace duovex
