// duovex-cli decide and decisions, and scan honouring what was decided.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/test_images.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

// Runs the program as a separate process against a small temporary picture folder and checks that
// a recorded decision hides pairs, is counted, follows file contents and can be listed, carried
// and forgotten. Most tests go scan, decide, scan again: pairs are read from standard output,
// counts and complaints from standard error. Each test gets a fresh home from the fixture, so its
// decision numbers start at 1. Output is sorted before it is compared, because the order in which
// the search reports pairs is not part of what is tested.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// One picture twice: saved at two qualities, so the search pairs two files of different bytes.
class DecideCommandTest : public ::testing::Test {
 protected:
  // Both paths end in a slash, so tests append bare file names to them.
  DecideCommandTest()
      : home(folder.MakeFolder("home") + "/"), pictures(folder.MakeFolder("pictures") + "/") {
    const RgbImage picture = Picture(7, 240, 180);
    WriteJpeg(pictures + "a.jpg", picture, 95);
    WriteJpeg(pictures + "b.jpg", picture, 70);
    // An unrelated picture: it must stay out of every pair, so an exact list of pairs also catches
    // a false match.
    WriteJpeg(pictures + "other.jpg", Picture(1234, 180, 240), 90);
  }

  CliResult Cli(std::vector<std::string> args) const {
    // The command has to stay first, so --home goes in behind it: "decide --keep-all x y" becomes
    // "decide --home H --keep-all x y". The arguments must hold at least the command.
    args.insert(args.begin() + 1, {"--home", home});
    return RunCli(args);
  }
  CliResult Scan(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"scan", "--new", pictures, "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Cli(args);
  }
  // The pairs of a scan, each as its two names in order, sorted.
  std::vector<std::string> Pairs(std::vector<std::string> extra = {}) const {
    const CliResult scan = Scan(std::move(extra));
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns void.
    EXPECT_EQ(scan.exit_code, 0) << scan.err;
    std::vector<std::string> pairs;
    for (const std::string& line : SortedLines(scan.out)) {
      const std::size_t and_at = line.find(" and ");
      std::string first = line.substr(0, and_at);
      std::string second = line.substr(and_at + 5);
      // The mark of a decided pair ends the printed line, so it sticks to the second name and
      // moves with it. "third.jpg and renamed.jpg [Not a duplicate]" comes out as "renamed.jpg
      // [Not a duplicate] and third.jpg".
      if (second < first) std::swap(first, second);
      first += " and ";
      first += second;
      pairs.push_back(std::move(first));
    }
    // Swapping names changes how lines begin, so the order from SortedLines no longer holds.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }

  // Declared before the two paths because members are initialized in this order and both paths are
  // made inside this folder.
  TempFolder folder;
  std::string home;
  std::string pictures;
};

TEST_F(DecideCommandTest, ADecisionFollowsTheContentThroughARenameAndACopyUntilForgotten) {
  // Proves that the pair is found before anything is decided; without it, the empty outputs below
  // could also mean that the search never paired the files.
  ASSERT_EQ(Pairs(), std::vector<std::string>{"a.jpg and b.jpg"});
  const CliResult decide =
      Cli({"decide", "--not-duplicate", pictures + "a.jpg", pictures + "b.jpg"});
  ASSERT_EQ(decide.exit_code, 0) << decide.err;
  EXPECT_EQ(decide.out, "Decision 1: Not a duplicate\n");

  // Renamed and moved: the pair is hidden, and counted.
  fs::create_directories(pictures + "moved");
  fs::rename(pictures + "b.jpg", pictures + "moved/renamed.jpg");
  // Leaves out moved/, so only a.jpg and other.jpg are compared and there is no pair to hide. The
  // next scan goes into subfolders and does meet the pair.
  const CliResult hidden = Scan({"--no-subfolders"});
  EXPECT_EQ(hidden.exit_code, 0) << hidden.err;
  EXPECT_EQ(hidden.out, "");
  const CliResult deeper = Scan();
  EXPECT_EQ(deeper.out, "");
  EXPECT_NE(deeper.err.find("1 pair hidden by your decisions"), std::string::npos) << deeper.err;

  // A copy of one file under a third name: the new pair (the same bytes) appears, and the copy
  // keeps the decision with the other file.
  fs::copy_file(pictures + "a.jpg", pictures + "third.jpg");
  // Three files now show the same picture, which makes three pairs. The two with renamed.jpg are
  // covered by the decision, as third.jpg has the bytes of a.jpg; only the pair of equal bytes is
  // left.
  EXPECT_EQ(Pairs(), std::vector<std::string>{"a.jpg and third.jpg"});
  const CliResult counted = Scan();
  EXPECT_NE(counted.err.find("2 pairs hidden by your decisions"), std::string::npos);
  // Shown on request, marked.
  EXPECT_EQ(
      Pairs({"--show-decided"}),
      (std::vector<std::string>{"a.jpg and renamed.jpg [Not a duplicate]", "a.jpg and third.jpg",
                                "renamed.jpg [Not a duplicate] and third.jpg"}));

  // Counts decisions, not pairs: the one decision was hiding two pairs.
  const CliResult forget = Cli({"decisions", "forget", "--all"});
  EXPECT_EQ(forget.exit_code, 0) << forget.err;
  EXPECT_EQ(forget.out, "Forgot 1 decision\n");
  EXPECT_EQ(Pairs(), (std::vector<std::string>{"a.jpg and renamed.jpg", "a.jpg and third.jpg",
                                               "renamed.jpg and third.jpg"}));
}

// A saved results file is honoured as a scan is: a pair decided after the save is hidden and
// counted when the file is loaded; a file changed since holds its pair again.
TEST_F(DecideCommandTest, LoadingAResultsFileHonoursTheDecisions) {
  // Saved before the decision is made, so the file itself holds an undecided pair and any hiding
  // has to happen on loading.
  const std::string saved = folder.path() + "/saved.RSL";
  ASSERT_EQ(Scan({"--save", saved}).exit_code, 0);
  ASSERT_EQ(Cli({"decide", "--not-duplicate", pictures + "a.jpg", pictures + "b.jpg"}).exit_code,
            0);

  const CliResult load = Cli({"load", saved, "--quiet"});
  EXPECT_EQ(load.exit_code, 0) << load.err;
  EXPECT_EQ(load.out, "");
  EXPECT_NE(load.err.find("1 pair hidden by your decisions"), std::string::npos) << load.err;

  // Other bytes in b.jpg: the decision no longer covers the saved pair.
  WriteJpeg(pictures + "b.jpg", Picture(7, 240, 180), 60);
  // The same results file again: b.jpg keeps its path but has new bytes, so the pair must come
  // back as an ordinary one, neither marked nor counted.
  const CliResult changed = Cli({"load", saved, "--quiet"});
  EXPECT_EQ(changed.exit_code, 0) << changed.err;
  EXPECT_EQ(SortedLines(changed.out).size(), 1u);
  EXPECT_EQ(changed.out.find("[Not a duplicate]"), std::string::npos);
  EXPECT_EQ(changed.err.find("hidden by your decisions"), std::string::npos) << changed.err;
}

TEST_F(DecideCommandTest, KeepAllHidesTheGroupUntilANewFileJoinsIt) {
  ASSERT_EQ(Cli({"decide", "--keep-all", pictures + "a.jpg", pictures + "b.jpg"}).exit_code, 0);
  EXPECT_EQ(Pairs(), std::vector<std::string>{});
  WriteJpeg(pictures + "c.jpg", Picture(7, 240, 180), 50);
  // Even the pair decided before shows again, unlike a not-duplicate decision, which went on
  // hiding its pairs when a copy was added.
  EXPECT_EQ(Pairs(),
            (std::vector<std::string>{"a.jpg and b.jpg", "a.jpg and c.jpg", "b.jpg and c.jpg"}));
}

TEST_F(DecideCommandTest, DecisionsAreListedExportedImportedAndForgottenById) {
  ASSERT_EQ(Cli({"decide", "--not-duplicate", pictures + "a.jpg", pictures + "b.jpg"}).exit_code,
            0);
  // The same two files in the other order are the same decision, so the number stays 1 and no
  // second entry is made.
  const CliResult again =
      Cli({"decide", "--not-duplicate", pictures + "b.jpg", pictures + "a.jpg"});
  EXPECT_EQ(again.out, "Decision 1: Not a duplicate (already decided)\n");
  // The search does not pair these two files; a keep-all decision is accepted for them all the
  // same.
  ASSERT_EQ(Cli({"decide", "--keep-all", pictures + "a.jpg", pictures + "other.jpg"}).exit_code, 0);

  const CliResult list = Cli({"decisions", "list", "--format", "json"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  const JsonValue json = ParseJson(list.out);
  const JsonArray& decisions = json["decisions"].Array();
  ASSERT_EQ(decisions.size(), 2u);
  EXPECT_EQ(decisions[0]["id"].Integer(), 1);
  EXPECT_EQ(decisions[0]["kind"].String(), "not-duplicate");
  EXPECT_EQ(decisions[1]["kind"].String(), "keep-all");
  const JsonArray& files = decisions[0]["files"].Array();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["path"].String(), pictures + "a.jpg");
  EXPECT_EQ(files[0]["size"].Integer(), static_cast<long long>(fs::file_size(pictures + "a.jpg")));
  EXPECT_EQ(files[0]["hash"].String().size(), 32u);

  // Carried to another machine, once, under its own numbers.
  const std::string carried = folder.path() + "carried";
  ASSERT_EQ(Cli({"decisions", "export", carried}).exit_code, 0);
  TempFolder elsewhere;
  const std::string other = elsewhere.MakeFolder("home");
  // Gives the other home the not-duplicate decision beforehand, so that of the two imported ones,
  // one is already known and only the keep-all is new.
  ASSERT_EQ(
      RunCli({"decide", "--home", other, "--not-duplicate", pictures + "a.jpg", pictures + "b.jpg"})
          .exit_code,
      0);
  const CliResult import = RunCli({"decisions", "--home", other, "import", carried});
  EXPECT_EQ(import.exit_code, 0) << import.err;
  EXPECT_EQ(import.out, "Imported 1 decision (1 already known)\n");
  const JsonValue there =
      ParseJson(RunCli({"decisions", "--home", other, "list", "--format", "json"}).out);
  ASSERT_EQ(there["decisions"].Array().size(), 2u);
  EXPECT_EQ(there["decisions"].Array()[1]["id"].Integer(), 2);

  const CliResult unknown = Cli({"decisions", "forget", "9"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_NE(unknown.err.find("No decision 9"), std::string::npos);
  // The remaining decision keeps its number 2 after the first is gone; the listing below must
  // start with it.
  ASSERT_EQ(Cli({"decisions", "forget", "1"}).exit_code, 0);
  const CliResult lines = Cli({"decisions", "list"});
  EXPECT_EQ(lines.out.rfind("2\tKeep all\t", 0), 0u) << lines.out;
  EXPECT_NE(lines.out.find("\t" + pictures + "other.jpg\n"), std::string::npos);
}

TEST_F(DecideCommandTest, ADamagedFileIsNamedOnceAndItsGoodLinesStillApply) {
  ASSERT_EQ(Cli({"decide", "--not-duplicate", pictures + "a.jpg", pictures + "b.jpg"}).exit_code,
            0);
  const std::string path = home + "Data/Decisions";
  std::string text = ReadFile(path);
  // The last line has no line break and names no files, as if writing had stopped halfway.
  text += "2\tnot-duplicate\tgarbage\n3\tkeep-all\t";  // a hand-edited line, then a torn one
  folder.Write("home/Data/Decisions", text);
  const CliResult scan = Scan();
  EXPECT_EQ(scan.exit_code, 0) << scan.err;
  EXPECT_EQ(scan.out, "");
  // Two lines in all: one for both damaged entries together and one for the hidden pair.
  EXPECT_EQ(std::count(scan.err.begin(), scan.err.end(), '\n'), 2) << scan.err;
  EXPECT_NE(scan.err.find(path + ": 2 damaged lines skipped"), std::string::npos) << scan.err;
  // The next save keeps the good decision and drops the damage.
  ASSERT_EQ(Cli({"decide", "--keep-all", pictures + "a.jpg", pictures + "other.jpg"}).exit_code, 0);
  const CliResult list = Cli({"decisions", "list"});
  EXPECT_EQ(list.err, "");
  // Two decisions, each with a heading line and one line for each of its two files: 2 * (1 + 2) =
  // 6.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 6) << list.out;
}

TEST_F(DecideCommandTest, RefusedDecisionsChangeNothing) {
  struct Refusal {
    const char* name;
    std::vector<std::string> args;
    const char* error;
  };
  const Refusal refusals[] = {
      {.name = "the same bytes are duplicates",
       .args = {"decide", "--not-duplicate", "a.jpg", "copy.jpg"},
       .error = "hold the same bytes"},
      {.name = "one file named twice",
       .args = {"decide", "--keep-all", "a.jpg", "a.jpg"},
       .error = "at least two different files"},
      {.name = "a missing file",
       .args = {"decide", "--keep-all", "a.jpg", "gone.jpg"},
       .error = "gone.jpg"},
  };
  fs::copy_file(pictures + "a.jpg", pictures + "copy.jpg");
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> args = r.args;
    // Skips the command and its flag; the rest are bare names, which get their folder only here
    // because it is not known until the test runs.
    for (std::size_t i = 2; i < args.size(); ++i) args[i] = pictures + args[i];
    const CliResult result = Cli(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(r.error), std::string::npos) << result.err;
    // Holds for each case in turn because the home starts without decisions and no earlier case
    // may have written any.
    EXPECT_FALSE(fs::exists(home + "Data/Decisions"));
  }
}

}  // namespace
}  // namespace duovex::test
