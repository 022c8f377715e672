// duovex-cli decisions: list, forget, export and import the decisions of Data/Decisions.

#include <string>

#include "app/decisions.h"
#include "cli/commands.h"
#include "cli/decisions_home.h"
#include "cli/exit_status.h"
#include "cli/json_writer.h"
#include "cli/standard_output.h"
#include "core/error.h"

namespace duovex::cli {

namespace {

// One line per decision, then its files indented, each as last seen.
std::string ListLines(const DecisionBook& book) {
  // File lines begin with a tab and decision lines with the id, so a script can tell them apart by
  // the first character. An empty book prints nothing.
  std::string out;
  for (const Decision& decision : book.decisions) {
    out += std::to_string(decision.id) + "\t" + std::string(DecisionKindTitle(decision.kind)) +
           "\t" + decision.time + "\n";
    for (const DecidedFile& file : decision.files) out += "\t" + file.path + "\n";
  }
  return out;
}

// Commas are placed by hand, before every array element but the first, so neither array ends in
// one. An empty book still gives a complete object with an empty array. The kind is written with
// DecisionKindName, not the DecisionKindTitle of the plain list.
std::string ListJson(const DecisionBook& book) {
  std::string out = "{";
  AppendJsonKey(out, "decisions");
  out += '[';
  for (std::size_t d = 0; d < book.decisions.size(); ++d) {
    const Decision& decision = book.decisions[d];
    if (d > 0) out += ',';
    out += '{';
    AppendJsonKey(out, "id");
    AppendJsonInteger(out, decision.id);
    out += ',';
    AppendJsonKey(out, "kind");
    AppendJsonString(out, DecisionKindName(decision.kind));
    out += ',';
    AppendJsonKey(out, "time");
    AppendJsonString(out, decision.time);
    out += ',';
    AppendJsonKey(out, "files");
    out += '[';
    for (std::size_t f = 0; f < decision.files.size(); ++f) {
      const DecidedFile& file = decision.files[f];
      if (f > 0) out += ',';
      out += '{';
      AppendJsonKey(out, "hash");
      AppendJsonString(out, file.hash);
      out += ',';
      AppendJsonKey(out, "size");
      AppendJsonInteger(out, file.size);
      out += ',';
      AppendJsonKey(out, "path");
      AppendJsonString(out, file.path);
      out += '}';
    }
    out += "]}";
  }
  out += "]}\n";
  return out;
}

// Adds a plain "s" unless the count is 1: "0 decisions", "1 decision", "2 decisions".
std::string Count(std::size_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

int RunDecisions(const CommandLine& line) {
  DecisionsFile file(DecisionsDataFolder(line));
  ReportDecisionWarnings(file.warnings());
  // A reference into file, not a copy: the actions below change this book, and file.Save() then
  // writes it. file must outlive it.
  DecisionBook& book = file.book();
  // front() here and files[1] below are unchecked; they rely on the parser having demanded an
  // action and its operand.
  const std::string& action = line.files.front();
  if (action == "list") {
    WriteStandardOutput(line.format == OutputFormat::kJson ? ListJson(book) : ListLines(book));
    return kExitDone;
  }
  if (action == "forget") {
    // Tested before files[1] is read, since with --all there need be no id.
    if (line.all) {
      const std::size_t forgotten = ForgetAllDecisions(book);
      file.Save();
      WriteStandardOutput("Forgot " + Count(forgotten, "decision") + "\n");
      return kExitDone;
    }
    const std::int64_t id = std::stoll(line.files[1]);  // digits only, checked by the parser
    // An unknown id throws before Save(), so the decisions file is not rewritten, and main reports
    // the error.
    if (!ForgetDecision(book, id)) throw Error("No decision " + line.files[1]);
    file.Save();
    WriteStandardOutput("Forgot decision " + line.files[1] + "\n");
    return kExitDone;
  }
  // Export leaves the book unchanged, so no Save() follows.
  if (action == "export") {
    ExportDecisions(book, line.files[1]);
    WriteStandardOutput("Exported " + Count(book.decisions.size(), "decision") + " to " +
                        line.files[1] + "\n");
    return kExitDone;
  }
  // Whatever is not list, forget or export is taken as import. A new action needs its own branch
  // above this point, or its operand would be read as a file to import.
  std::vector<std::string> warnings;
  const MergeCounts counts = ImportDecisions(book, line.files[1], warnings);
  ReportDecisionWarnings(warnings);
  // When all imported decisions were known already, the file isn't rewritten. With 2 new and 3
  // known the message is "Imported 2 decisions (3 already known)".
  if (counts.added > 0) file.Save();
  WriteStandardOutput("Imported " + Count(counts.added, "decision") + " (" +
                      std::to_string(counts.known) + " already known)\n");
  return kExitDone;
}

}  // namespace duovex::cli
