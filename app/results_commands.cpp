#include "app/results_commands.h"

#include <sys/stat.h>

#include <exception>
#include <utility>

#include "app/database_size.h"
#include "app/pipeline.h"
#include "app/safe_removal.h"
#include "results/deletion.h"
#include "results/result_list.h"
#include "results/results_file.h"

namespace duovex {
namespace {

// An error escaping a command is shown, and the program goes on.
template <typename Command>
bool RunReported(Toolkit& toolkit, Command&& command) {
  try {
    command();
    return true;
  } catch (const std::exception& error) {
    toolkit.ReportError(error.what());
    return false;
  }
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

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

// A file that stayed where it was is shown as an error; its pairs are still listed.
void DeleteAndReport(Application& app, int which) {
  RunReported(app.toolkit, [&] {
    const RemovalSetup setup = RemovalSetupOf(app);
    RemovalAction action(app.status, app.settings, setup);
    if (const auto failure =
            DeleteFromPair(app.status, app.sets, app.settings, which, true, action)) {
      app.toolkit.ReportError(*failure);
    }
  });
}

}  // namespace

void BitBtn7Click(Application& app) {
  Toolkit& toolkit = app.toolkit;
  if (toolkit.ListCount() == 0) return;
  const std::optional<std::string> chosen =
      toolkit.SaveFileBox(kResultsFileFilter, app.exe_folder());
  if (!chosen) return;
  RunReported(toolkit, [&] { WriteResultsFile(ForceResultsExtension(*chosen), app.sets); });
}

void BitBtn8Click(Application& app) {
  Toolkit& toolkit = app.toolkit;
  const std::optional<std::string> chosen =
      toolkit.OpenFileBox(kResultsFileFilter, app.exe_folder());
  if (!chosen) return;
  const std::string path = ForceResultsExtension(*chosen);
  if (!IsRegularFile(path)) return;

  DiscardWorkingSets(app);
  SetUiLock(app);
  toolkit.SetActivePage(kProcessPage);

  const bool loaded = RunReported(toolkit, [&] { LoadResults(app, path); });
  if (!loaded) {
    // Leave no half-built result list behind: the sets are empty and the viewer cleared.
    RunReported(toolkit, [&] { DiscardWorkingSets(app); });
  }
  RunReported(toolkit, [&] { ShowDatabaseSize(toolkit, app.data_folder()); });
  // The lock is lifted after an error too, so a damaged file never leaves the window locked.
  LiftUiLock(app);
  if (loaded) toolkit.SetActivePage(kResultsPage);
}

void BitBtn5Click(Application& app) { DeleteAndReport(app, 1); }

void BitBtn6Click(Application& app) { DeleteAndReport(app, 2); }

std::string BitBtn11Click(Application& app) {
  std::string summary;
  RunReported(app.toolkit, [&] {
    const AutoDeleteResult result =
        AutoDelete(app.status, app.sets, app.settings, RemovalSetupOf(app));
    summary = result.summary;
    if (!summary.empty()) app.status.Log(": " + summary);
    if (!result.failures.empty()) app.toolkit.ReportError(RemovalFailuresText(result.failures));
  });
  return summary;
}

}  // namespace duovex
