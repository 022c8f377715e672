// duovex-cli scan: the start command's four phases, then the result list on standard output.

#include <cstdio>
#include <string>

#include "app/decisions.h"
#include "app/keeper_setup.h"
#include "app/operations.h"
#include "app/pipeline.h"
#include "cli/commands.h"
#include "cli/decisions_home.h"
#include "cli/exit_status.h"
#include "cli/output_formats.h"
#include "cli/plan_output.h"
#include "cli/progress_line.h"
#include "cli/run_settings.h"
#include "cli/session.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"
#include "core/error.h"
#include "core/process_priority.h"
#include "results/results_file.h"

namespace duovex::cli {
namespace {

// Auto delete as the Results page runs it, confirmed by the --yes the parser insists on. False
// when a file could not be removed (each is named on standard error).
bool AutoDelete(Application& app, ProgressLine& progress) {
  const AutoDeleteResult result = AutoDeletePairs(app);
  // Said only when the trash, protected folders or the garbage folder's extras are in use, so
  // other runs print as before; the summary closes the output.
  if (!result.summary.empty() || !result.remarks.empty()) progress.ClearProgressLine();
  for (const std::string& remark : result.remarks) {
    std::fprintf(stderr, "duovex-cli: %s\n", remark.c_str());
  }
  if (!result.failures.empty()) progress.ReportError(RemovalFailuresText(result.failures));
  if (!result.summary.empty()) std::fprintf(stderr, "duovex-cli: %s\n", result.summary.c_str());
  return result.failures.empty();
}

}  // namespace

int RunScan(const CommandLine& line) {
  ProgressLine progress({.show_progress = !line.quiet, .show_log = line.log});
  Session session(line.home, progress);
  Application& app = session.app();
  ApplySettingOverrides(line.settings, app.settings);
  SetFolderLists(line, app);
  try {
    SetKeeperRules(line, app);
  } catch (const Error& error) {
    // A rule or folder the person mistyped: nothing has run, nothing is removed.
    std::fprintf(stderr, "duovex-cli: %s\n", error.what());
    session.Close();
    return kExitUsage;
  }
  ApplyProcessPriority(app.settings.ProcessPriority);

  app.decisions.show_decided = line.show_decided;
  app.compare_remote = !line.no_remote;

  const StopOnInterrupt stop(app.status);
  const RunOutcome outcome = duovex::RunScan(app);
  ReportRunDecisions(app, progress);
  if (outcome == RunOutcome::kStopped || stop.Interrupted()) {
    // What the loading phase fingerprinted is kept; nothing goes to standard output.
    session.Close();
    return kExitStopped;
  }
  if (outcome == RunOutcome::kFailed) {
    session.Close();
    return kExitError;  // the pipeline has reported the error
  }

  // Unlike the Results page's button, an empty result list is saved too: a script that asked
  // for a file should get one. It holds the whole list, whatever --only leaves to print.
  if (line.save) SaveResultsList(app, ForceResultsExtension(*line.save));
  KeepOnlyAskedVerdicts(line, app.observer, app.sets, app.settings);
  if (line.dry_run) {
    // The plan a real run removes, printed in place of the list; nothing is touched.
    const std::string plan = FormatPlan(line.format, PlanAutoDeletePairs(app));
    session.Close();
    progress.ClearProgressLine();
    WriteStandardOutput(plan);
    return kExitDone;
  }
  OutputOptions options = OutputOptionsOf(line, app.settings);
  options.keepers = KeeperChoicesOfPairs(app);
  const std::string output = FormatResults(line.format, app.sets, options);
  const bool removed_all = !line.auto_delete || AutoDelete(app, progress);
  session.Close();
  progress.ClearProgressLine();
  WriteStandardOutput(output);
  return removed_all ? kExitDone : kExitError;
}

}  // namespace duovex::cli
