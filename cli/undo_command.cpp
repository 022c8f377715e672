// duovex-cli undo: the Results page's "Undo" without the window.

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/data_home.h"
#include "app/safe_removal.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "db/database_lock.h"

namespace duovex::cli {

int RunUndo(const CommandLine& line) {
  std::string home = DataHome(line.home);
  if (home.empty() || home.back() != '/') home += '/';
  // The database is not opened: it kept the records of the removed files, and a file restored
  // to its own path meets its record again at the next run. Its lock is taken all the same, so
  // an undo never runs beside a removal or another undo of the same Data folder (each would
  // take the other's files for missing). Without a Data folder there is no journal to lock.
  const std::string data_folder = home + "Data/";
  struct stat info {};
  std::optional<DatabaseLock> lock;
  if (::stat(data_folder.c_str(), &info) == 0) lock.emplace(data_folder);
  const UndoOutcome outcome = UndoRemovals(RemovalJournalPath(home), line.all);
  for (const std::string& warning : outcome.warnings) {
    std::fprintf(stderr, "duovex-cli: %s\n", warning.c_str());
  }
  UndoOutcome shown = outcome;
  shown.warnings.clear();
  WriteStandardOutput(shown.Text());
  return outcome.failed > 0 ? kExitError : kExitDone;
}

}  // namespace duovex::cli
