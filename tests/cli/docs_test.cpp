// The --help texts, the manual page and the bash completion are all made from the option table;
// these tests hold each of them to the table, so an option added to the parser shows up in all
// three or a test fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "tests/support/temp_folder.h"

namespace duovex::cli {
namespace {

// Compares three descriptions of the command line with the option and command tables: the help
// texts, the manual page and what bash completion offers. This function gives the expected side,
// the option names the table has for one command. ListedOptions reads the names back out of a help
// text, the manual page is searched for exact roff entries, and Complete runs the completion
// function in a real bash. Help and completion are compared as whole sets, so an option too many
// fails as well as a missing one.
std::set<std::string> OptionsOf(Command command) {
  std::set<std::string> names;
  for (const OptionSpec& option : OptionTable()) {
    if (option.AppliesTo(command)) names.emplace(option.name);
  }
  return names;
}

// The lines of a help text that start an option ("  --name" then a space or the line's end).
std::set<std::string> ListedOptions(const std::string& help) {
  std::set<std::string> names;
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line)) {
    // Only lines with the dashes in the third column count; deeper-indented text that mentions an
    // option is passed over.
    if (line.rfind("  --", 0) != 0) continue;
    // For "  --home X" the space is found at 8, so 8 - 2 = 6 characters give "--home". With no
    // space the length becomes huge and substr stops at the line's end.
    names.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST(CommandHelp, ListsExactlyTheCommandsOptionsInNarrowLines) {
  for (const CommandSpec& command : CommandTable()) {
    const std::string help = UsageText(command.command);
    std::set<std::string> expected = OptionsOf(command.command);
    // Expected for every command, so it is added here to what the table gives; in a set, adding it
    // twice would do no harm.
    expected.insert("--help");
    EXPECT_EQ(ListedOptions(help), expected) << command.name;
    std::istringstream in(help);
    std::string line;
    while (std::getline(in, line)) EXPECT_LE(line.size(), 79u) << command.name << ": " << line;
  }
  const std::string overview = UsageText(Command::kHelp);
  // The line break and two spaces before the name and the space after it make this match an entry
  // of the list, not a mention in a sentence or the start of a longer name.
  for (const CommandSpec& command : CommandTable()) {
    EXPECT_NE(overview.find("\n  " + std::string(command.name) + " "), std::string::npos)
        << command.name;
  }
}

// roff writes '-' as "\-" so that options can be copied from the page.
std::string RoffName(std::string_view name) {
  std::string out;
  // Both branches have to be std::string for the conditional to compile. "--new" becomes
  // "\-\-new".
  for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(ManPage, DescribesEveryOptionAndCommandOfTheTable) {
  const std::string page = test::ReadFile(DUOVEX_CLI_MAN_PAGE);
  ASSERT_EQ(page.rfind(".TH DUOVEX\\-CLI 1 ", 0), 0u);
  for (const OptionSpec& option : OptionTable()) {
    std::string head = ".TP\n\\fB" + RoffName(option.name) + "\\fR";
    if (option.takes_value()) head += " \\fI" + RoffName(option.value_name) + "\\fR";
    // The closing line break makes the entry exact: an option the table gives no value fails if
    // the page shows one after it.
    EXPECT_NE(page.find(head + "\n"), std::string::npos) << option.name;
  }
  for (const CommandSpec& command : CommandTable()) {
    // No line break is asked for here, so operands may follow a command's name.
    EXPECT_NE(page.find(".TP\n\\fB" + RoffName(command.name) + "\\fR"), std::string::npos)
        << command.name;
  }
}

// Runs the installed completion function on the words of a command line whose last word is
// being completed, and returns what it offers, sorted.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  test::TempFolder temp;
  // Sets by hand the variables bash fills in before it calls a completion function. Words go in
  // single quotes, so they must not contain one themselves.
  std::string script = "source '" + std::string(DUOVEX_CLI_COMPLETION) + "'\nCOMP_WORDS=(";
  for (const std::string& word : words) script += " '" + word + "'";
  // The index of the word being completed: for "duovex-cli", "scan", "" it is 2. There must be at
  // least one word, or the subtraction wraps around.
  script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
            "\n_duovex_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const std::string path = temp.Write("complete.sh", script);
  // Standard error is merged in, so a complaint from bash appears among the offers and fails the
  // comparison.
  std::FILE* pipe = ::popen(("bash '" + path + "' 2>&1").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  EXPECT_EQ(::pclose(pipe), 0) << out;
  std::vector<std::string> offered;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // With nothing to offer, printf still prints one empty line; dropping it turns that into an
    // empty list.
    if (!line.empty()) offered.push_back(line);
  }
  std::sort(offered.begin(), offered.end());
  return offered;
}

TEST(BashCompletion, OffersEachCommandItsOptionsOfTheTable) {
  for (const CommandSpec& command : CommandTable()) {
    std::set<std::string> expected = OptionsOf(command.command);
    expected.insert("--help");
    const std::vector<std::string> offered =
        Complete({"duovex-cli", std::string(command.name), "--"});
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), expected) << command.name;
  }
  std::vector<std::string> commands = {"--help", "--version"};
  for (const CommandSpec& command : CommandTable()) commands.emplace_back(command.name);
  std::sort(commands.begin(), commands.end());
  EXPECT_EQ(Complete({"duovex-cli", ""}), commands);
}

TEST(BashCompletion, CompletesOptionValuesByTheirKind) {
  test::TempFolder temp;
  temp.MakeFolder("pictures");
  // Shares its first letter with the folder: "p" offers both, "pa" only this file, and completing
  // folders must leave it out.
  temp.Write("pairs.RSL", "");
  const std::string base = temp.path();
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> offered;
  };
  // In the second case the equals sign is a word of its own, because bash splits the command line
  // there before completion sees it.
  const Case cases[] = {
      {.name = "choices",
       .words = {"duovex-cli", "scan", "--format", ""},
       .offered = {"json", "lines", "tsv"}},
      {.name = "choice after an equals sign",
       .words = {"duovex-cli", "load", "--format", "=", "j"},
       .offered = {"json"}},
      {.name = "folders only",
       .words = {"duovex-cli", "scan", "--home", base},
       .offered = {base + "pictures"}},
      {.name = "files",
       .words = {"duovex-cli", "scan", "--save", base + "p"},
       .offered = {base + "pairs.RSL", base + "pictures"}},
      {.name = "a number has no completion",
       .words = {"duovex-cli", "scan", "--difference", ""},
       .offered = {}},
      {.name = "operands of load are files",
       .words = {"duovex-cli", "load", base + "pa"},
       .offered = {base + "pairs.RSL"}},
      {.name = "scan takes no operand", .words = {"duovex-cli", "scan", base}, .offered = {}},
      {.name = "what decisions does",
       .words = {"duovex-cli", "decisions", ""},
       .offered = {"export", "forget", "import", "list"}},
      {.name = "the file decisions import reads",
       .words = {"duovex-cli", "decisions", "import", base + "pa"},
       .offered = {base + "pairs.RSL"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Complete(c.words), c.offered) << c.name;
}

}  // namespace
}  // namespace duovex::cli
