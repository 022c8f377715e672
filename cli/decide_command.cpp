// duovex-cli decide: the window's "Not a duplicate" and "Keep all" buttons for named files.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/data_home.h"
#include "app/decisions.h"
#include "cli/commands.h"
#include "cli/decisions_home.h"
#include "cli/exit_status.h"
#include "cli/progress_line.h"
#include "cli/standard_output.h"

namespace duovex::cli {

// The result ends in '/', so a file name can be appended directly: a home of "/pics" gives
// "/pics/Data/". An existing folder is left as it is; one that can't be created throws
// std::filesystem::filesystem_error.
std::string DecisionsDataFolder(const CommandLine& line) {
  std::string home = DataHome(line.home);
  if (home.empty() || home.back() != '/') home += '/';
  std::filesystem::create_directories(home + "Data");
  return home + "Data/";
}

void ReportDecisionWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "duovex-cli: %s\n", warning.c_str());
  }
}

// With nothing to say it returns before touching the progress line. Otherwise that line is cleared
// first, or the messages would be printed into it.
void ReportRunDecisions(const Application& app, ProgressLine& progress) {
  const bool hidden = app.last_run.decided_hidden > 0;
  if (app.decisions.warnings.empty() && !hidden) return;
  progress.ClearProgressLine();
  ReportDecisionWarnings(app.decisions.warnings);
  if (hidden) {
    std::fprintf(stderr, "duovex-cli: %s\n",
                 HiddenByDecisionsText(app.last_run.decided_hidden).c_str());
  }
}

int RunDecide(const CommandLine& line) {
  DecisionsFile file(DecisionsDataFolder(line));
  ReportDecisionWarnings(file.warnings());
  // keep_all alone picks the kind; without it the decision is recorded as not a duplicate.
  const DecisionKind kind = line.keep_all ? DecisionKind::kKeepAll : DecisionKind::kNotDuplicate;
  bool added = false;
  const std::int64_t id = file.Decide(kind, line.files, added);
  // A repeated decision is no error: it prints its id with "(already decided)" and still exits
  // with 0.
  WriteStandardOutput("Decision " + std::to_string(id) + ": " +
                      std::string(DecisionKindTitle(kind)) +
                      (added ? "\n" : " (already decided)\n"));
  return kExitDone;
}

}  // namespace duovex::cli
