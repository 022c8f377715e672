// duovex-cli scan: the start command's four phases, then the result list on standard output.

#include <string>

#include "app/pipeline.h"
#include "app/results_commands.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/output_formats.h"
#include "cli/run_settings.h"
#include "cli/session.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"
#include "core/terminal_toolkit.h"
#include "results/results_file.h"

namespace duovex::cli {
namespace {

// Auto delete as the Results page runs it; the confirmation it asks for is the --yes given on
// the command line. False when it reported an error (a file it could not remove is named on
// standard error).
bool AutoDelete(Application& app, TerminalToolkit& toolkit) {
  toolkit.SetConfirmAnswer(true);
  const int errors_before = toolkit.reported_errors();
  BitBtn11Click(app);
  toolkit.SetConfirmAnswer(false);
  return toolkit.reported_errors() == errors_before;
}

}  // namespace

int RunScan(const CommandLine& line) {
  TerminalToolkit toolkit({.show_progress = !line.quiet, .show_log = line.log});
  Session session(line.home, toolkit);
  Application& app = session.app();
  ApplySettingOverrides(line.settings, app.settings);
  SetFolderLists(line, app);
  toolkit.SetProcessPriority(app.settings.ProcessPriority);

  const StopOnInterrupt stop(app.status);
  const RunOutcome outcome = BitBtn9Click(app);
  if (outcome == RunOutcome::kStopped || stop.Interrupted()) {
    // What the loading phase fingerprinted is kept; nothing goes to standard output.
    session.Close();
    return kExitStopped;
  }
  if (outcome == RunOutcome::kFailed) {
    session.Close();
    return kExitError;  // the pipeline has reported the error
  }

  const std::string output = FormatResults(line.format, app.sets, toolkit.lines(),
                                             app.settings.TolerantMatching);
  // Written directly rather than through the save box, because the Results page's save does
  // nothing for an empty result list, and a script that asked for a file should get one.
  if (line.save) WriteResultsFile(ForceResultsExtension(*line.save), app.sets);
  const bool removed_all = !line.auto_delete || AutoDelete(app, toolkit);
  session.Close();
  toolkit.ClearProgressLine();
  WriteStandardOutput(output);
  return removed_all ? kExitDone : kExitError;
}

}  // namespace duovex::cli
