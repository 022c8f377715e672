// duovex-cli import: bundles into the database of the home folder, under its lock.

#include <cstdio>
#include <string>

#include "bundle/bundle_import.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/progress_line.h"
#include "cli/session.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"

namespace duovex::cli {

namespace {

// Said only when an import brought or held remote records, so other imports print as before.
std::string RemoteCountsText(const ImportReport& report) {
  // The reference points into report, so the report must outlive this call.
  const RemoteMergeCounts& counts = report.remote_records;
  // One non-zero count is enough to print all three lines: 0 kept, 2 renewed and 0 dropped still
  // shows the two zeros.
  if (counts.kept + counts.renewed + counts.dropped == 0) return {};
  return "Remote records renewed: " + std::to_string(counts.renewed) +
         "\nRemote records unchanged: " + std::to_string(counts.kept) +
         "\nRemote records of files gone: " + std::to_string(counts.dropped) + "\n";
}

}  // namespace

// Problems collected in the report do not end the command: they go to standard error and the
// counts are still printed. An exception skips the summary and is turned into an exit status by
// main.
int RunImport(const CommandLine& line) {
  ProgressLine progress({.show_progress = !line.quiet, .show_log = line.log});
  // Declared after progress, which it is given, so that it is destroyed first.
  Session session(line.home, progress);
  Application& app = session.app();
  const StopOnInterrupt stop(app.status);
  // The command line's cut_fields wins for this import only, as app.settings is read here and not
  // changed.
  const ImportOptions options{
      .cut_fields = line.settings.cut_fields.value_or(app.settings.CutsBorders()),
      .local_hosts = line.local_hosts};
  const ImportReport report = ImportBundles(app.database, line.files, options, app.status);
  // From here on only report is used, and slow output does not keep the session open.
  session.Close();
  progress.ClearProgressLine();
  for (const std::string& problem : report.problems) {
    std::fprintf(stderr, "%s\n", problem.c_str());
  }
  if (report.remote > 0) {
    std::fprintf(stderr,
                 "%llu entries of other hosts or of volumes not mounted here are kept as remote "
                 "records: a scan compares them as host:/path and never opens them (--local-host "
                 "takes another host's files that are seen here at the same paths)\n",
                 static_cast<unsigned long long>(report.remote));
  }
  WriteStandardOutput("Imported: " + std::to_string(report.imported) +
                      "\nAlready in the database: " + std::to_string(report.unchanged) +
                      "\nChanged since fingerprinted: " + std::to_string(report.changed) +
                      "\nMissing: " + std::to_string(report.missing) +
                      "\nOther hosts or volumes: " + std::to_string(report.remote) +
                      "\nRepeated: " + std::to_string(report.repeated) + "\n" +
                      RemoteCountsText(report));
  // A single problem makes the whole command fail for a script, even when other entries were
  // imported.
  return report.problems.empty() ? kExitDone : kExitError;
}

}  // namespace duovex::cli
