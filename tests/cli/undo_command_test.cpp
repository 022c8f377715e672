// duovex-cli undo, and the removal options of scan that it undoes: --trash and --protect.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_tree.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

// The picture files of the tree and whether each is in its place.
std::string Present(const CliTree& tree) {
  std::string present;
  // One digit per name, in this order: "101000011" means logo.ico, sunset.bmp, forest.jpg and
  // sea.jpg are in place and the other five are gone.
  for (const char* name : {"logo.ico", "logo.gif", "sunset.bmp", "sunset.jpg", "sunset copy.jpg",
                           "sunset_q60.jpg", "small/sunset_half.jpg", "forest.jpg", "sea.jpg"}) {
    present += fs::exists(tree.Path(name)) ? '1' : '0';
  }
  return present;
}

// XDG_DATA_HOME for the programs started while it lives, so the trash of a test stays in its
// temporary folder.
class DataHomeForChildren {
 public:
  explicit DataHomeForChildren(const std::string& folder) {
    // Copied before setenv runs, because the text getenv points to may change or vanish with the
    // next change of the environment.
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~DataHomeForChildren() {
    // An empty old_ stands for a variable that was unset or set to nothing, which the XDG rules
    // treat alike.
    if (old_.empty()) {
      ::unsetenv("XDG_DATA_HOME");
    } else {
      ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
    }
  }
  // A copy's destructor would put the old value back while the first object still needs the new
  // one.
  DataHomeForChildren(const DataHomeForChildren&) = delete;
  DataHomeForChildren& operator=(const DataHomeForChildren&) = delete;

 private:
  std::string old_;
};

class UndoCommandTest : public ::testing::Test {
 protected:
  CliResult AutoDelete(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"scan",        "--home",        tree.home, "--new",
                                     tree.pictures, "--auto-delete", "--yes",   "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
  CliResult Undo(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"undo", "--home", tree.home};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }

  CliTree tree;
  // One digit for each of the nine names in Present, so a name added there needs a digit here.
  const std::string all_there = "111111111";
};

TEST_F(UndoCommandTest, UndoBringsBackTheLastAutoDeleteAndLeavesTheDatabaseAlone) {
  ASSERT_EQ(AutoDelete().exit_code, 0);
  EXPECT_EQ(Present(tree), "101000011");
  // Read after the removal and before the undo, so the comparison at the end covers the undo
  // alone.
  const std::string idb = test::ReadFile(tree.home + "/Data/DBase.idb");

  const CliResult undo = Undo();
  EXPECT_EQ(undo.exit_code, 0) << undo.err;
  EXPECT_EQ(Present(tree), all_there);
  EXPECT_NE(undo.out.find("Restored " + tree.Path("logo.gif") + "\n"), std::string::npos)
      << undo.out;
  // The leading line break ties the number to the start of a line; without it "15 files restored."
  // would match as well.
  EXPECT_NE(undo.out.find("\n5 files restored.\n"), std::string::npos) << undo.out;
  EXPECT_TRUE(fs::is_empty(tree.home + "/Garbage"));
  EXPECT_EQ(test::ReadFile(tree.home + "/Data/DBase.idb"), idb);

  // The first undo used up the record of the removal, so even --all finds nothing, and that still
  // counts as success.
  const CliResult again = Undo({"--all"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, "Nothing to undo.\n");
}

// The protected copy is kept even where it rates lower: the half-size picture under small/
// stays, and the better-rated ones of its pairs go instead.
TEST_F(UndoCommandTest, ProtectedFolderKeepsItsFilesWhateverTheirRating) {
  const CliResult result = AutoDelete({"--protect", tree.pictures + "/small"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Against the "101000011" of a plain run, sunset.bmp goes and small/sunset_half.jpg stays; five
  // files are removed both times.
  EXPECT_EQ(Present(tree), "100000111");
  EXPECT_TRUE(fs::exists(tree.home + "/Garbage/sunset.bmp"));
  EXPECT_EQ(result.err, "duovex-cli: Auto delete removed 5 files to the garbage folder " +
                            tree.home + "/Garbage.\n");

  const CliResult both = AutoDelete({"--protect", tree.pictures});
  EXPECT_EQ(both.exit_code, 0) << both.err;
  EXPECT_EQ(Present(tree), "100000111");  // every pair left has two protected files
}

TEST_F(UndoCommandTest, TrashTakesTheFilesAndUndoTakesThemBack) {
  const std::string data_home = tree.folder.MakeFolder("xdg");
  // Has to outlive both program runs: the undo must look for the trash in the same folder the scan
  // used.
  const DataHomeForChildren environment(data_home);
  const CliResult result = AutoDelete({"--trash"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Present(tree), "101000011");
  // The freedesktop trash keeps each file under files/ and a record of the same name plus
  // .trashinfo under info/.
  EXPECT_TRUE(fs::exists(data_home + "/Trash/files/logo.gif"));
  EXPECT_TRUE(fs::exists(data_home + "/Trash/info/logo.gif.trashinfo"));
  EXPECT_TRUE(fs::is_empty(tree.home + "/Garbage"));

  const CliResult undo = Undo();
  EXPECT_EQ(undo.exit_code, 0) << undo.err;
  EXPECT_EQ(Present(tree), all_there);
  EXPECT_TRUE(fs::is_empty(data_home + "/Trash/files"));
  EXPECT_TRUE(fs::is_empty(data_home + "/Trash/info"));
}

TEST_F(UndoCommandTest, ErasedFilesAreReportedAndTheExitStatusSaysSo) {
  ASSERT_EQ(AutoDelete({"--erase"}).exit_code, 0);
  // Erased files leave no copy, yet undo still names them, so their removal must have been
  // recorded too.
  const CliResult undo = Undo();
  EXPECT_EQ(undo.exit_code, 1);
  EXPECT_NE(undo.out.find(tree.Path("logo.gif") + " was erased and cannot be restored.\n"),
            std::string::npos)
      << undo.out;
  EXPECT_NE(undo.out.find("0 files restored, 5 not restored.\n"), std::string::npos) << undo.out;
}

TEST(UndoUsageTest, RemovalOptionsNeedAutoDeleteAndOneDestination) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {.args = {"scan", "--auto-delete", "--yes", "--trash", "--erase"},
       .message = "--garbage, --erase and --trash exclude each other"},
      {.args = {"scan", "--protect", "/tmp"},
       .message = "--garbage, --erase, --trash and --protect only apply to --auto-delete"},
      {.args = {"undo", "now"}, .message = "undo takes no operand, found 'now'"},
      {.args = {"scan", "--all"}, .message = "--all does not apply to scan"},
  };
  for (const Case& c : cases) {
    // No case gives a home folder, as each call has to end while its options are checked; status 2
    // marks that, where failed work gives 1.
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exit_code, 2) << c.message;
    EXPECT_EQ(result.err, "duovex-cli: " + c.message + " (see duovex-cli --help)\n");
  }
}

TEST_F(UndoCommandTest, AutoDeleteWithAJournalThatCannotBeWrittenRemovesNothingAndFails) {
  // A folder cannot be read or written as a file even by root, whom mere permission bits would not
  // stop.
  fs::create_directories(tree.home + "/Data/" + "Removals.journal");  // a folder in its place
  const CliResult result = AutoDelete();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("is not removed: Cannot read the removal journal"), std::string::npos)
      << result.err;
  // No file may go before its removal can be recorded, since a later undo would not know about it.
  EXPECT_EQ(Present(tree), all_there);
}

}  // namespace
}  // namespace duovex::test
