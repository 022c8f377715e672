/*
 * Prints a removal plan as lines for a reader, as TSV rows or as one JSON object, without changing
 * the plan or touching a file. Each format walks the planned entries first, then gives the totals,
 * then what the remote rule held back. FormatPlan picks the format. Paths go through the TSV or
 * JSON escaping, while the lines form prints them raw and so is not meant to be parsed.
 */
#include "cli/plan_output.h"

#include "cli/json_writer.h"
#include "cli/output_formats.h"
#include "core/remote_path.h"
#include "results/file_size_text.h"

namespace duovex::cli {
namespace {

std::string FormatPlanLines(const RemovalPlan& plan) {
  std::string out;
  std::size_t remote = 0;
  for (const PlannedRemoval& entry : plan.entries) {
    // Another machine's file is never removed from here: it would go into its host's plan.
    const bool planned = IsRemotePath(entry.path);
    remote += planned ? 1 : 0;
    out += entry.path + " (keeps " + entry.kept_path + "; " + entry.reason +
           (planned ? "; into the removal plan of its host" : "") + ")\n";
  }
  // Remote entries are part of this total: 3 entries with 1 remote give "3 files" and then "1 of
  // them on other machines".
  const std::size_t count = plan.entries.size();
  out += std::to_string(count) + (count == 1 ? " file, " : " files, ") +
         FormatFileSize(plan.ChosenSize()) + ", " + plan.destination + "\n";
  if (remote > 0) {
    out += std::to_string(remote) +
           " of them on other machines, into their hosts' removal plans "
           "instead\n";
  }
  // What the remote rule leaves, as the removal would say it.
  if (!plan.remote_holds.empty()) {
    // Drops the first two characters of the summary. substr throws on a shorter text, so this
    // relies on a non-empty hold giving at least two characters.
    out += plan.remote_holds.SummaryText().substr(2) + "\n";
    for (const std::string& line : plan.remote_holds.Remarks()) out += line + "\n";
  }
  return out;
}

// The first field names the kind of row, and the kinds differ in length: remove has five fields,
// total and keep have four, the two count rows have two.
std::string FormatPlanTsv(const RemovalPlan& plan) {
  std::string out;
  for (const PlannedRemoval& entry : plan.entries) {
    out += "remove\t" + TsvField(entry.path) + "\t" + TsvField(entry.kept_path) + "\t" +
           TsvField(entry.reason) + "\t" + std::to_string(entry.size) + "\n";
  }
  out += "total\t" + std::to_string(plan.entries.size()) + "\t" +
         std::to_string(plan.ChosenSize()) + "\t" + TsvField(plan.destination) + "\n";
  for (const auto& [path, kept] : plan.remote_holds.LocalFiles()) {
    out += "keep\t" + TsvField(path) + "\t" + TsvField(kept) +
           "\tonly better copy on another machine\n";
  }
  // Each count has its own test, so a zero count has no row. The JSON form instead writes both
  // counts, zeros included, as soon as anything was held.
  if (plan.remote_holds.remote_pairs() > 0) {
    out += "remote_pairs_kept\t" + std::to_string(plan.remote_holds.remote_pairs()) + "\n";
  }
  if (plan.remote_holds.remote_files() > 0) {
    out += "remote_files_kept\t" + std::to_string(plan.remote_holds.remote_files()) + "\n";
  }
  return out;
}

// An empty plan still gives a complete object, with an empty "remove" array and a count of 0.
std::string FormatPlanJson(const RemovalPlan& plan) {
  std::string out = "{";
  AppendJsonKey(out, "remove");
  out += '[';
  for (std::size_t k = 0; k < plan.entries.size(); ++k) {
    const PlannedRemoval& entry = plan.entries[k];
    if (k > 0) out += ',';
    out += '{';
    AppendJsonKey(out, "path");
    AppendJsonString(out, entry.path);
    out += ',';
    AppendJsonKey(out, "kept");
    AppendJsonString(out, entry.kept_path);
    out += ',';
    AppendJsonKey(out, "keeper_rule");
    AppendJsonString(out, entry.reason);
    out += ',';
    AppendJsonKey(out, "size");
    AppendJsonInteger(out, entry.size);
    out += '}';
  }
  out += "],";
  AppendJsonKey(out, "count");
  AppendJsonInteger(out, static_cast<std::int64_t>(plan.entries.size()));
  out += ',';
  AppendJsonKey(out, "size");
  AppendJsonInteger(out, plan.ChosenSize());
  out += ',';
  AppendJsonKey(out, "destination");
  AppendJsonString(out, plan.destination);
  out += ',';
  // The protected and held pair counts appear only in JSON, and there even when they are zero.
  AppendJsonKey(out, "protected_pairs");
  AppendJsonInteger(out, plan.protected_pairs);
  out += ',';
  AppendJsonKey(out, "held_pairs");
  AppendJsonInteger(out, plan.held_pairs);
  // Only when the remote rule left something, so other plans print as before.
  if (!plan.remote_holds.empty()) {
    out += ',';
    AppendJsonKey(out, "remote_kept");
    out += '[';
    // This loop has no index to test, so a flag tells whether a comma is due.
    bool first = true;
    for (const auto& [path, kept] : plan.remote_holds.LocalFiles()) {
      if (!first) out += ',';
      first = false;
      out += '{';
      AppendJsonKey(out, "path");
      AppendJsonString(out, path);
      out += ',';
      AppendJsonKey(out, "better_copy");
      AppendJsonString(out, kept);
      out += '}';
    }
    out += "],";
    AppendJsonKey(out, "remote_pairs_kept");
    AppendJsonInteger(out, plan.remote_holds.remote_pairs());
    out += ',';
    AppendJsonKey(out, "remote_files_kept");
    AppendJsonInteger(out, plan.remote_holds.remote_files());
  }
  out += "}\n";
  return out;
}

}  // namespace

std::string FormatPlan(OutputFormat format, const RemovalPlan& plan) {
  switch (format) {
    case OutputFormat::kTsv: return FormatPlanTsv(plan);
    case OutputFormat::kJson: return FormatPlanJson(plan);
    case OutputFormat::kLines: break;
  }
  // Takes kLines and any value without a case.
  return FormatPlanLines(plan);
}

}  // namespace duovex::cli
