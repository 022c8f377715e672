#pragma once
// The result list of a run or a results load, as the command line prints it: the window's
// lines, a tab-separated table, or one JSON object.

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "core/run_observer.h"
#include "core/settings.h"
#include "core/working_sets.h"
#include "results/keeper_rules.h"

namespace duovex::cli {

// The lines format prints the result list's rows (row k describes pair k). Throws
// duovex::Error when a pair names a file outside the working file list. With `with_tolerance` (a
// run with tolerant matching) each JSON pair also names the tolerances it needed.
std::string FormatResults(OutputFormat format, const WorkingSets& sets,
                          bool with_tolerance = false);

struct OutputOptions {
  bool with_tolerance = false;
  // When set, what each pair is: in JSON every pair gets its "verdict", "difference" (null when
  // the similarity test never lists it), "limit" and "reasons" (why the verdict, then why the
  // first file is the better one), and every file its "content_digest" and "pixel_digest"
  // (null when unknown); TSV gets the columns asked for.
  const Settings* settings = nullptr;
  std::vector<std::string> columns;  // TSV: after the four of the plain table (IsTsvColumn)
  // scan --show-decided: each TSV row ends in the decision covering its pair (not-duplicate,
  // keep-all or -) and each JSON pair has "decided" (that name or null); the lines carry the
  // mark their rows have.
  bool with_decided = false;
  // With the keeper rules on, one per pair: JSON gives each pair its "keeper" ("first" or
  // "second") and "keeper_rule".
  std::vector<KeeperChoice> keepers;
};
std::string FormatResults(OutputFormat format, const WorkingSets& sets,
                          const OutputOptions& options);

// The names --columns takes.
bool IsTsvColumn(std::string_view name);

// What scan and load print: the verdicts and the columns the command line asked for, and the
// tolerances of a tolerant run.
OutputOptions OutputOptionsOf(const CommandLine& line, const Settings& settings);

// --only: drops the pairs of the verdicts not asked for (nothing without the option), so that
// the output and --auto-delete see only the others.
void KeepOnlyAskedVerdicts(const CommandLine& line, RunObserver& observer, WorkingSets& sets,
                           const Settings& settings);

// A path as one TSV field: TAB, CR, LF and backslash become \t, \r, \n and \\, so that a field
// never splits a row and the path can be restored exactly.
std::string TsvField(const std::string& path);

}  // namespace duovex::cli
