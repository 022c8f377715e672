// duovex-cli optimize-db: the Options page's "Optimize DataBase" without the page.

#include <string>

#include "app/database_size.h"
#include "app/operations.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/progress_line.h"
#include "cli/session.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"

namespace duovex::cli {

int RunOptimizeDb(const CommandLine& line) {
  ProgressLine progress({.show_progress = !line.quiet, .show_log = line.log});
  Session session(line.home, progress);
  Application& app = session.app();
  // Ctrl-C must not kill the process while the optimised database is being written.
  const StopOnInterrupt stop(app.status);
  DatabaseSizes sizes = OptimizeDatabase(app);
  session.Close();
  // Measured again once the database is closed, so the figure is what stays on the disk.
  sizes.after = DatabaseSizeBytes(app.data_folder());
  progress.ClearProgressLine();
  WriteStandardOutput("Database size before: " + std::to_string(sizes.before) +
                      " bytes\nDatabase size after: " + std::to_string(sizes.after) + " bytes\n");
  return kExitDone;
}

}  // namespace duovex::cli
