// duovex-cli load: the Results page's "Load list from File", then the result list.

#include <string>

#include "app/application.h"
#include "app/operations.h"
#include "cli/commands.h"
#include "cli/decisions_home.h"
#include "cli/exit_status.h"
#include "cli/output_formats.h"
#include "cli/progress_line.h"
#include "cli/run_settings.h"
#include "cli/session.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"
#include "core/error.h"
#include "core/regular_file.h"
#include "results/results_file.h"

namespace duovex::cli {

int RunLoad(const CommandLine& line) {
  // The window's load silently does nothing for a missing file; a script needs to hear it.
  const std::string path = ForceResultsExtension(line.files.front());
  if (!IsRegularFile(path)) throw Error("The results file " + path + " does not exist.");

  ProgressLine progress({.show_progress = !line.quiet, .show_log = line.log});
  Session session(line.home, progress);
  Application& app = session.app();
  ApplySettingOverrides(line.settings, app.settings);

  const StopOnInterrupt stop(app.status);
  LoadResultsList(app, path);  // an error propagates after the lock is lifted
  if (stop.Interrupted()) {
    session.Close();
    return kExitStopped;
  }
  ReportRunDecisions(app, progress);
  KeepOnlyAskedVerdicts(line, app.observer, app.sets, app.settings);
  OutputOptions options = OutputOptionsOf(line, app.settings);
  options.with_tolerance = false;  // a results file holds no tolerances
  const std::string output = FormatResults(line.format, app.sets, options);
  session.Close();
  progress.ClearProgressLine();
  WriteStandardOutput(output);
  return kExitDone;
}

}  // namespace duovex::cli
