/*
 * Builds the roff source of the manual page as one string, section by section from the title to
 * the exit status. Commands and options come from CommandTable and OptionTable, so a new table
 * entry appears on the page without a change here. Table text and constants pass through Roff,
 * while the literals in ManPage already carry their own escapes and must not. The helpers return
 * fragments without a line end; ManPage adds the newlines, which matter because a roff request
 * counts only at the start of a line.
 */
#include "cli/man_page.h"

#include "app/data_home.h"
#include "cli/arguments.h"

namespace duovex::cli {
namespace {

// Text as roff prints it: a backslash is the escape character, '-' would be a hyphen (and break
// copying options from the page), and a line must not start with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // "\&" prints nothing but takes the first place on the line, so ".ini" becomes "\&.ini" and is
  // read as text, not as a request. Only the start of the whole text is guarded, not lines inside
  // it.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// A help line of the option table as a sentence of the page.
std::string Sentence(std::string_view help) {
  std::string text = Roff(help);
  // Changes ASCII letters only, and after escaping: "use threads" gives "Use threads.", while text
  // that starts with a dash now starts with a backslash and is left alone.
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() -= 'a' - 'A';
  return text + ".";
}

// The name in bold and, for an option that takes a value, the value's name in italics. The result
// must stay on one line, since ManPage uses it as the tag of a .TP paragraph.
std::string OptionHead(const OptionSpec& option) {
  std::string head = "\\fB" + Roff(option.name) + "\\fR";
  if (option.takes_value()) head += " \\fI" + Roff(option.value_name) + "\\fR";
  return head;
}

// "scan, load and optimize-db"
std::string CommandList(const OptionSpec& option) {
  std::string list;
  std::size_t left = 0;
  // Counts the matching commands first, because the separator after a name depends on how many are
  // still to come. With three matches, left is 2 after the first name (", "), 1 after the second
  // (" and ") and 0 after the last, which gets none.
  for (const CommandSpec& command : CommandTable()) left += option.AppliesTo(command.command);
  for (const CommandSpec& command : CommandTable()) {
    if (!option.AppliesTo(command.command)) continue;
    --left;
    list += "\\fB" + Roff(command.name) + "\\fR";
    if (left > 1) list += ", ";
    if (left == 1) list += " and ";
  }
  return list;
}

}  // namespace

std::string ManPage(std::string_view version) {
  std::string out;
  out += ".TH DUOVEX\\-CLI 1 \"\" \"Duovex " + Roff(version) + "\" \"User Commands\"\n";
  out += ".SH NAME\nduovex\\-cli \\- find duplicate and visually similar images\n";
  out += ".SH SYNOPSIS\n";
  for (const CommandSpec& command : CommandTable()) {
    out += ".B duovex\\-cli " + Roff(command.name) + "\n";
    if (command.operands.empty()) {
      out += ".RI [ OPTIONS ]";
    } else {
      // .RI alternates roman and italic between its arguments. The quotes keep the space after the
      // bracket inside one argument; without them it would only separate arguments and the
      // operands would touch the bracket.
      out += ".RI [ OPTIONS \"] \" " + Roff(command.operands);
    }
    // Forces a line break, as roff would otherwise fill the synopses of several commands into one
    // paragraph.
    out += "\n.br\n";
  }
  out += ".B duovex\\-cli \\-\\-help\n.br\n.B duovex\\-cli \\-\\-version\n";

  out += ".SH DESCRIPTION\n" + Roff(kProgramSummary) + "\n";
  out +=
      "\\fBduovex\\-cli\\fR runs the engine of the desktop program \\fBduovex\\fR without a "
      "window, on the same settings file, fingerprint database and results files, so that a "
      "collection can be scanned on a server and reviewed on a desktop.\n";

  out += ".SH COMMANDS\n";
  for (const CommandSpec& command : CommandTable()) {
    // .TP takes the next input line as the tag and indents what follows, so name and operands
    // share one line and the description starts a new one.
    out += ".TP\n\\fB" + Roff(command.name) + "\\fR";
    if (!command.operands.empty()) out += " \\fI" + Roff(command.operands) + "\\fR";
    out += "\n" + Roff(command.description) + "\n";
    if (!command.notes.empty()) out += Roff(command.notes) + "\n";
  }

  out += ".SH OPTIONS\n";
  for (const OptionSpec& option : OptionTable()) {
    out += ".TP\n" + OptionHead(option) + "\n";
    out += Sentence(option.help) + "\n";
    out += "For " + CommandList(option) + ".\n";
  }
  out +=
      ".TP\n\\fB\\-\\-help\\fR, \\fB\\-h\\fR\nThe overview, or after a command that command's "
      "options.\n";
  out += ".TP\n\\fB\\-\\-version\\fR\nThe version of the program.\n";
  // .PP ends the indentation of the last .TP entry, so this note reads as applying to all options.
  out +=
      ".PP\nAn option's value may also follow an equals sign (\\fB\\-\\-difference=8\\fR); "
      "\\fB\\-\\-\\fR ends the options.\n";

  out += ".SH FILES\n";
  // Only the constants go through Roff here; the font changes around them are live escapes that it
  // would turn into printed backslashes.
  out += "A program run from its build folder (which holds the marker file \\fI" +
         Roff(kPortableMarker) +
         "\\fR beside the executables) keeps its data beside the executables. An installed "
         "program keeps it in \\fI$XDG_DATA_HOME/" +
         Roff(kDataHomeName) + "\\fR, by default \\fI~/.local/share/" + Roff(kDataHomeName) +
         "\\fR, and writes nothing into the folder it is installed in. \\fB\\-\\-home\\fR "
         "names another folder.\n";
  out +=
      ".TP\n.I Data/Options.ini\nThe settings and the three folder lists, shared with the "
      "desktop program; \\fBduovex\\-cli\\fR never writes it.\n";
  out +=
      ".TP\n.IR Data/DBase.nmb \", \" Data/DBase.lst \", \" Data/DBase.idb\n"
      "The fingerprint database.\n";
  out += ".TP\n.I Garbage/\nThe default folder that deleted files are moved to.\n";

  out += ".SH ENVIRONMENT\n";
  out += ".TP\n.B XDG_DATA_HOME\nWhere an installed program keeps its data folder \\fI" +
         Roff(kDataHomeName) + "\\fR; when unset or not absolute, \\fI~/.local/share\\fR.\n";
  out += ".TP\n.B HOME\nThe user's home folder.\n";

  out += ".SH EXIT STATUS\n" + Roff(kExitStatusText) + "\n";
  out +=
      "Only one Duovex process at a time may use a data folder; a second one stops with an "
      "error.\n";
  return out;
}

}  // namespace duovex::cli
