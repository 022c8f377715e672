#pragma once
// The result list of a run or a results load, as the command line prints it: the window's
// lines, a tab-separated table, or one JSON object.

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "core/working_sets.h"

namespace duovex::cli {

// The lines format prints the result list's rows (row k describes pair k). Throws
// duovex::Error when a pair names a file outside the working file list. With `with_tolerance` (a
// run with tolerant matching) each JSON pair also names the tolerances it needed. With
// `with_decided` (scan --show-decided) each TSV row ends in the decision covering its pair
// (not-duplicate, keep-all or -) and each JSON pair has "decided" (that name or null); the lines
// carry the mark their rows have.
std::string FormatResults(OutputFormat format, const WorkingSets& sets, bool with_tolerance = false,
                          bool with_decided = false);

// A path as one TSV field: TAB, CR, LF and backslash become \t, \r, \n and \\, so that a field
// never splits a row and the path can be restored exactly.
std::string TsvField(const std::string& path);

}  // namespace duovex::cli
