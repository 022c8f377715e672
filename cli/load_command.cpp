// duovex-cli load: the Results page's "Load list from File", then the result list.

#include <filesystem>
#include <string>

#include "app/results_commands.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/output_formats.h"
#include "cli/run_settings.h"
#include "cli/session.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"
#include "core/error.h"
#include "cli/terminal_toolkit.h"
#include "results/results_file.h"

namespace duovex::cli {

int RunLoad(const CommandLine& line) {
  // The window's load silently does nothing for a missing file; a script needs to hear it.
  const std::string path = ForceResultsExtension(line.files.front());
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw Error("The results file " + path + " does not exist.");
  }

  TerminalToolkit toolkit({.show_progress = !line.quiet, .show_log = line.log});
  Session session(line.home, toolkit);
  Application& app = session.app();
  ApplySettingOverrides(line.settings, app.settings);

  const StopOnInterrupt stop(app.status);
  toolkit.SetFileBoxAnswer(path);
  BitBtn8Click(app);
  toolkit.SetFileBoxAnswer(std::nullopt);
  if (stop.Interrupted()) {
    session.Close();
    return kExitStopped;
  }
  if (toolkit.reported_errors() > 0) {
    session.Close();
    return kExitError;  // the load has reported the error
  }
  const std::string output = FormatResults(line.format, app.sets, toolkit.lines());
  session.Close();
  toolkit.ClearProgressLine();
  WriteStandardOutput(output);
  return kExitDone;
}

}  // namespace duovex::cli
