#pragma once
// What `scan --auto-delete --dry-run` prints: the removal plan, in the three output formats.

#include <string>

#include "cli/arguments.h"
#include "results/removal_plan.h"

namespace duovex::cli {

// lines: one "PATH (keeps KEPT; kept: ...)" line per file, then the count, the size and where
// the files would go. tsv: "remove PATH KEPT RULE SIZE" rows, then "total COUNT SIZE
// DESTINATION". json: {"remove": [{"path", "kept", "keeper_rule", "size"}...], "count",
// "size", "destination", "protected_pairs", "held_pairs"}. What the remote rule keeps follows
// only when it kept something: the summary's sentence and one line per file; "keep PATH BETTER
// ..." and count rows; "remote_kept": [{"path", "better_copy"}], "remote_pairs_kept",
// "remote_files_kept".
std::string FormatPlan(OutputFormat format, const RemovalPlan& plan);

}  // namespace duovex::cli
