// The --help texts, laid out from the command and option tables.

#include <algorithm>

#include "cli/arguments.h"

namespace duovex::cli {
namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kHelpColumn = 25;  // where an option's help starts

// Appends text as lines of at most kWidth columns, each but the first starting at indent; the
// first continues whatever the current line holds (at column `column`).
void AppendWrapped(std::string& out, std::string_view text, std::size_t column,
                   std::size_t indent) {
  bool line_start = true;
  while (!text.empty()) {
    const std::size_t word_end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, word_end);
    text.remove_prefix(std::min(word_end + 1, text.size()));
    if (word.empty()) continue;
    if (!line_start && column + 1 + word.size() > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_start = false;
  }
  out += '\n';
}

std::string CommandUsage(const CommandSpec& command) {
  std::string out = "Usage: duovex-cli " + std::string(command.name) + " [OPTIONS]";
  if (!command.operands.empty()) out += " " + std::string(command.operands);
  out += '\n';
  AppendWrapped(out, command.description, 0, 0);
  out += '\n';
  for (const OptionSpec& option : OptionTable()) {
    if (!option.AppliesTo(command.command)) continue;
    std::string head = "  " + std::string(option.name);
    if (option.takes_value()) head += " " + std::string(option.value_name);
    out += head;
    std::size_t column = head.size();
    if (column + 2 > kHelpColumn) {
      out += '\n';
      column = 0;
    }
    out.append(kHelpColumn - column, ' ');
    AppendWrapped(out, option.help, kHelpColumn, kHelpColumn);
  }
  out += "  --help                 this text\n\n";
  if (!command.notes.empty()) AppendWrapped(out, command.notes, 0, 0);
  AppendWrapped(out, kExitStatusText, 0, 0);
  return out;
}

std::string Overview() {
  std::string out = "Usage: duovex-cli COMMAND [OPTIONS]\n";
  out += kProgramSummary;
  out += "\n\nCommands:\n";
  std::size_t width = 0;
  for (const CommandSpec& command : CommandTable()) {
    width = std::max(width, command.name.size() + 1 + command.operands.size());
  }
  for (const CommandSpec& command : CommandTable()) {
    std::string head = "  " + std::string(command.name);
    if (!command.operands.empty()) head += " " + std::string(command.operands);
    head.resize(width + 4, ' ');
    out += head;
    AppendWrapped(out, command.summary, head.size(), head.size());
  }
  out += "\nduovex-cli COMMAND --help describes a command; --version prints the version.\n";
  return out;
}

}  // namespace

std::string UsageText(Command command) {
  for (const CommandSpec& spec : CommandTable()) {
    if (spec.command == command) return CommandUsage(spec);
  }
  return Overview();
}

}  // namespace duovex::cli
