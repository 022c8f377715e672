/*
 * Feeds argument lists to ParseCommandLine and checks either the CommandLine it returns or the
 * UsageError it throws. Accepted lists show how spellings turn into fields: repeated options,
 * values after a space or an equals sign, on and off pairs, numbers and operands. Refused lists
 * are kept in tables, with rows that break a rule about which options and operands may stand
 * together. One test goes a step further and passes the parsed settings through
 * ApplySettingOverrides into a Settings object, so that both halves of that path are covered.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <limits>

#include "cli/run_settings.h"

namespace duovex::cli {
namespace {

// Takes the vector by value so that a test can pass a braced list directly. The first element is
// the command itself; no program name comes before it.
CommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(ParseCommandLineTest, ScanTakesFoldersSettingsAndOutputOptions) {
  // Mixes both spellings, "--new /a" and "--new=/b", and repeats --new to show that folders add up
  // in order instead of the last one winning. The "-5" must be read as the value of --difference
  // although it starts with a dash.
  const CommandLine line = Parse({"scan",
                                  "--home",
                                  "/srv/duovex",
                                  "--new",
                                  "/a",
                                  "--new=/b",
                                  "--scanned",
                                  "/c",
                                  "--exclude",
                                  "/a/tmp",
                                  "--no-subfolders",
                                  "--difference",
                                  "-5",
                                  "--hwmlp",
                                  "1,25",
                                  "--cut-fields",
                                  "--resolution-effect=11",
                                  "--smaller-file-is-better",
                                  "--smaller-resolution-is-better",
                                  "--format",
                                  "json",
                                  "--save",
                                  "out.txt",
                                  "--auto-delete",
                                  "--yes",
                                  "--garbage",
                                  "/trash",
                                  "--quiet",
                                  "--log"});
  EXPECT_EQ(line.command, Command::kScan);
  EXPECT_EQ(line.home, "/srv/duovex");
  EXPECT_EQ(line.new_folders, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(line.scanned_folders, std::vector<std::string>{"/c"});
  EXPECT_EQ(line.excluded_folders, std::vector<std::string>{"/a/tmp"});
  EXPECT_TRUE(line.no_subfolders);
  EXPECT_EQ(line.settings.difference, -5);
  // The decimal comma in "1,25" is read as a point. Exact comparison works because 1.25 has an
  // exact binary form.
  EXPECT_EQ(line.settings.hwmlp, 1.25);
  EXPECT_EQ(line.settings.cut_fields, true);
  EXPECT_EQ(line.settings.resolution_effect, 11);
  EXPECT_TRUE(line.settings.smaller_file_is_better);
  EXPECT_TRUE(line.settings.smaller_resolution_is_better);
  EXPECT_EQ(line.format, OutputFormat::kJson);
  EXPECT_EQ(line.save, "out.txt");
  // --yes passes here only because --auto-delete is given too; "scan --yes" alone is refused
  // further down.
  EXPECT_TRUE(line.auto_delete && line.yes);
  EXPECT_EQ(line.settings.garbage, "/trash");
  EXPECT_TRUE(line.quiet && line.log);
}

TEST(ParseCommandLineTest, DefaultsLeaveTheSettingsFileAlone) {
  const CommandLine line = Parse({"scan"});
  EXPECT_FALSE(line.HasFolderLists());
  // Asks whether a value is present, not what it is: garbage holds text elsewhere, yet converts to
  // bool here, as an optional does.
  EXPECT_FALSE(line.settings.difference || line.settings.hwmlp || line.settings.cut_fields ||
               line.settings.resolution_effect || line.settings.garbage);
  EXPECT_EQ(line.format, OutputFormat::kLines);
  EXPECT_TRUE(line.home.empty());
}

TEST(ParseCommandLineTest, ExtraFormatsForScanAndFingerprintTheLastOneWins) {
  // Three states matter: not given, true and false. Comparing with false alone would not tell an
  // absent option from --no-extra-formats.
  EXPECT_FALSE(Parse({"scan"}).settings.extra_formats.has_value());
  EXPECT_EQ(Parse({"scan", "--extra-formats"}).settings.extra_formats, true);
  EXPECT_EQ(Parse({"scan", "--extra-formats", "--no-extra-formats"}).settings.extra_formats, false);
  EXPECT_EQ(Parse({"fingerprint", "--extra-formats", "a.png"}).settings.extra_formats, true);
  // The operand r.RSL is supplied so that the option is the only thing left to refuse.
  EXPECT_THROW(Parse({"load", "r.RSL", "--extra-formats"}), UsageError);
}

TEST(ParseCommandLineTest, TolerantForScanOnlyTheLastOneWins) {
  EXPECT_FALSE(Parse({"scan"}).settings.tolerant.has_value());
  EXPECT_EQ(Parse({"scan", "--tolerant"}).settings.tolerant, true);
  EXPECT_EQ(Parse({"scan", "--tolerant", "--no-tolerant"}).settings.tolerant, false);
  EXPECT_THROW(Parse({"load", "r.RSL", "--tolerant"}), UsageError);
  EXPECT_THROW(Parse({"fingerprint", "--tolerant", "a.jpg"}), UsageError);
}

TEST(ParseCommandLineTest, NumbersBeyondSixtyFourBitsArePinnedNotRejected) {
  // A value too large for the type stops at its limit, 9223372036854775807, and the sign picks
  // which limit.
  EXPECT_EQ(Parse({"scan", "--difference", "99999999999999999999999"}).settings.difference,
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Parse({"scan", "--difference", "-99999999999999999999999"}).settings.difference,
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Parse({"scan", "--difference", "+7"}).settings.difference, 7);
}

TEST(ParseCommandLineTest, RejectsValuesThatAreNotNumbers) {
  // The whole text has to be a decimal integer with at most one sign. A bare strtoll would let
  // several of these through: it skips the blank in " 1" and stops at the point in "1.5".
  for (const char* text : {"", "1.5", "0x10", "1e3", "--1", "+-1", " 1", "ten"}) {
    EXPECT_THROW(Parse({"scan", "--difference", text}), UsageError) << text;
  }
  // strtod would accept "nan" and "inf", so they need refusing explicitly. "1e999" exceeds the
  // range of a double and is an error here, whereas an oversized --difference is pinned.
  for (const char* text : {"", "abc", "nan", "inf", "1e999", "1.1.1", "+-1", "1,1,"}) {
    EXPECT_THROW(Parse({"scan", "--hwmlp", text}), UsageError) << text;
  }
  EXPECT_EQ(Parse({"scan", "--hwmlp", "1.1"}).settings.hwmlp, 1.1);
}

TEST(ParseCommandLineTest, OperandsAfterDoubleDashAreFiles) {
  // The "--" is dropped from the files and ends option parsing, so "--odd.jpg" is kept as a name.
  // Operands before it are kept too, in their order.
  const CommandLine line = Parse({"fingerprint", "a.jpg", "--", "--odd.jpg", "-"});
  EXPECT_EQ(line.files, (std::vector<std::string>{"a.jpg", "--odd.jpg", "-"}));
  EXPECT_FALSE(line.settings.cut_fields);
  EXPECT_EQ(Parse({"load", "r.RSL", "--format", "tsv"}).files, std::vector<std::string>{"r.RSL"});
}

TEST(ParseCommandLineTest, HelpAfterACommandSkipsTheOperandChecks) {
  const CommandLine line = Parse({"load", "--help"});
  EXPECT_EQ(line.command, Command::kLoad);
  EXPECT_TRUE(line.help);
  // In the command's place, --version and -h become commands of their own; after a command, --help
  // only sets a flag.
  EXPECT_EQ(Parse({"--version"}).command, Command::kVersion);
  EXPECT_EQ(Parse({"-h"}).command, Command::kHelp);
}

TEST(ParseCommandLineTest, RejectsOptionsOutsideTheirCommands) {
  const std::vector<std::vector<std::string>> wrong = {
      {"fingerprint", "--home", "/x", "a.jpg"},
      {"optimize-db", "--format", "json"},
      {"load", "r.RSL", "--new", "/a"},
      {"scan", "--yes"},
      {"scan", "--erase"},
      {"scan", "--auto-delete", "--yes", "--erase", "--garbage", "/g"},
      {"scan", "--quiet=1"},
      {"scan", "--home="},
      {"scan", "stray"},
      {"--version", "scan"},
  };
  for (const auto& args : wrong) {
    // The message reads args.at(1), so a row needs at least two elements for a failure to be
    // reported properly.
    EXPECT_THROW(ParseCommandLine(args), UsageError) << args.front() << " " << args.at(1);
  }
}

TEST(ParseCommandLineTest, GarbageExtrasNeedAutoDeleteAndAgree) {
  const CommandLine line =
      Parse({"scan", "--auto-delete", "--yes", "--garbage-keep-structure", "--replace-with",
             "symlink", "--sidecars", "--sidecar-extensions", "xmp,json", "--sidecar-twins"});
  EXPECT_TRUE(line.settings.keep_structure);
  // The link kinds are stored as numbers: reflink 1, hardlink 2, symlink 3.
  EXPECT_EQ(line.settings.replace_with, 3);
  EXPECT_TRUE(line.settings.sidecars);
  // The list stays one string, comma included; parsing does not split it.
  EXPECT_EQ(line.settings.sidecar_extensions, "xmp,json");
  EXPECT_TRUE(line.settings.sidecar_twins);
  EXPECT_EQ(
      Parse({"scan", "--auto-delete", "--yes", "--replace-with", "reflink"}).settings.replace_with,
      1);
  EXPECT_EQ(
      Parse({"scan", "--auto-delete", "--yes", "--replace-with", "hardlink"}).settings.replace_with,
      2);

  struct Case {
    std::vector<std::string> args;
    // Null means that any UsageError will do and its wording is not compared.
    const char* message;
  };
  const Case cases[] = {
      {.args = {"scan", "--garbage-keep-structure"},
       .message = "--garbage-keep-structure, --replace-with and the sidecar options only apply to "
                  "--auto-delete"},
      {.args = {"scan", "--auto-delete", "--yes", "--replace-with", "copy"},
       .message = "--replace-with must be reflink, hardlink or symlink, not 'copy'"},
      {.args = {"scan", "--auto-delete", "--yes", "--replace-with", "hardlink", "--erase"},
       .message = "--replace-with excludes --garbage, --erase and --trash"},
      {.args = {"scan", "--auto-delete", "--yes", "--sidecar-twins"},
       .message = "--sidecar-extensions and --sidecar-twins need --sidecars"},
      {.args = {"load", "r.RSL", "--sidecars"}, .message = nullptr},
  };
  for (const Case& c : cases) {
    // Caught by hand instead of with EXPECT_THROW because the text of the error is compared as
    // well.
    try {
      ParseCommandLine(c.args);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << c.args.back() << " was accepted";
    } catch (const UsageError& error) {
      // Comparing a std::string with a null pointer is undefined, hence the guard.
      if (c.message != nullptr) {
        EXPECT_EQ(std::string(error.what()), c.message);
      }
    }
  }
  // The settings of the run follow the options.
  Settings settings;
  // Uses the line parsed at the top of the test, so symlink has to arrive in Settings as the same
  // 3.
  ApplySettingOverrides(line.settings, settings);
  EXPECT_TRUE(settings.GarbageKeepStructure && settings.MoveSidecars && settings.SidecarTwins);
  EXPECT_EQ(settings.ReplaceWith, 3);
  EXPECT_EQ(settings.SidecarExtensions, "xmp,json");
}

TEST(ParseCommandLineTest, DecisionCommandsCheckTheirShapeBeforeAnythingRuns) {
  const CommandLine decide = ParseCommandLine(
      std::vector<std::string>{"decide", "--keep-all", "--home", "/h", "a.jpg", "b.jpg", "c.jpg"});
  EXPECT_TRUE(decide.keep_all);
  EXPECT_FALSE(decide.not_duplicate);
  EXPECT_EQ(decide.files.size(), 3u);
  const CommandLine forget =
      ParseCommandLine(std::vector<std::string>{"decisions", "forget", "--all"});
  EXPECT_TRUE(forget.all);
  EXPECT_EQ(
      ParseCommandLine(std::vector<std::string>{"decisions", "list", "--format", "json"}).format,
      OutputFormat::kJson);
  EXPECT_TRUE(ParseCommandLine(std::vector<std::string>{"scan", "--show-decided"}).show_decided);

  // decide needs exactly one verdict and more than one file; forget needs either a number or
  // --all, not both. The 22-digit number is refused, not pinned as --difference would be.
  const std::vector<std::vector<std::string>> wrong = {
      {"decide", "a.jpg", "b.jpg"},
      {"decide", "--not-duplicate", "--keep-all", "a.jpg", "b.jpg"},
      {"decide", "--not-duplicate", "a.jpg"},
      {"decisions"},
      {"decisions", "show"},
      {"decisions", "list", "extra"},
      {"decisions", "list", "--format", "tsv"},
      {"decisions", "forget"},
      {"decisions", "forget", "3", "--all"},
      {"decisions", "forget", "three"},
      {"decisions", "forget", "1234567890123456789012"},
      {"decisions", "export"},
      {"decisions", "import", "a", "b"},
      {"decisions", "export", "f", "--all"},
      {"decisions", "forget", "2", "--format", "json"},
      {"load", "r.RSL", "--show-decided"},
  };
  for (const auto& args : wrong) {
    // Joins the whole row for the message, since {"decisions"} has no second element to print.
    std::string joined;
    for (const std::string& arg : args) joined += arg + " ";
    EXPECT_THROW(ParseCommandLine(args), UsageError) << joined;
  }
}

}  // namespace
}  // namespace duovex::cli
