// End to end: a tree fingerprinted in four shards (by GNU parallel where it is installed, else
// one after the other, and by the Slurm array script run task by task), the four bundles
// imported and the tree scanned gives the very pairs, in the same order, that scanning the tree
// directly gives.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_tree.h"
#include "tests/cli/json_reader.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

constexpr int kShards = 4;

bool HaveGnuParallel() {
  return std::system("parallel --will-cite --version 2>/dev/null | grep -q 'GNU parallel'") == 0;
}

// Single quotes for the shell; the test's paths hold none.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class BundleCommandTest : public ::testing::Test {
 protected:
  BundleCommandTest() {
    // Times that have settled: a picture written within the last seconds gets a stamp that
    // matches nothing, and its entry would be refused at the import as changed.
    for (const auto& item : fs::recursive_directory_iterator(tree_.pictures)) {
      if (item.is_regular_file()) {
        fs::last_write_time(item.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
      }
    }
    bundles_ = tree_.folder.MakeFolder("bundles");
  }

  std::string Scan(const std::string& home) {
    const CliResult scan =
        RunCli({"scan", "--home", home, "--new", tree_.pictures, "--quiet", "--format", "tsv"});
    EXPECT_EQ(scan.exit_code, 0) << scan.err;
    return scan.out;
  }

  std::vector<std::string> Bundles(const std::string& stem) const {
    std::vector<std::string> paths;
    for (int k = 0; k < kShards; ++k)
      paths.push_back(bundles_ + "/" + stem + std::to_string(k) + ".dvb");
    return paths;
  }

  // Imports the shards into a fresh home, scans there and expects the direct scan's pairs.
  void ExpectSamePairsAsDirectScan(const std::vector<std::string>& shards) {
    const std::string direct = Scan(tree_.home);
    ASSERT_NE(direct, "");
    const std::string home = tree_.folder.MakeFolder("imported");
    std::vector<std::string> args = {"import", "--home", home, "--quiet"};
    args.insert(args.end(), shards.begin(), shards.end());
    const CliResult import = RunCli(args);
    ASSERT_EQ(import.exit_code, 0) << import.err;
    EXPECT_NE(import.out.find("Imported: 9\n"), std::string::npos) << import.out;
    EXPECT_EQ(Scan(home), direct);
  }

  CliTree tree_;
  std::string bundles_;
};

TEST_F(BundleCommandTest, FourShardsImportedGiveTheDirectScansPairs) {
  const std::vector<std::string> shards = Bundles("shard-");
  const std::string program = DUOVEX_CLI_PATH;
  if (HaveGnuParallel()) {
    const std::string command = "parallel --will-cite -j " + std::to_string(kShards) + " " +
                                Quoted(program) + " fingerprint --both-modes --bundle " +
                                Quoted(bundles_ + "/shard-{}.dvb") + " --shard {}/" +
                                std::to_string(kShards) + " " + Quoted(tree_.pictures) +
                                " ::: 0 1 2 3 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  } else {
    for (int k = 0; k < kShards; ++k) {
      const CliResult run =
          RunCli({"fingerprint", "--both-modes", "--bundle", shards[static_cast<std::size_t>(k)],
                  "--shard", std::to_string(k) + "/" + std::to_string(kShards), tree_.pictures});
      ASSERT_EQ(run.exit_code, 0) << run.err;
    }
  }
  ExpectSamePairsAsDirectScan(shards);
}

TEST_F(BundleCommandTest, TheSlurmArrayScriptRunTaskByTaskGivesTheSamePairs) {
  for (int k = 0; k < kShards; ++k) {
    const std::string command =
        "SLURM_ARRAY_TASK_ID=" + std::to_string(k) + " DUOVEX_CLI=" + Quoted(DUOVEX_CLI_PATH) +
        " " + Quoted(DUOVEX_BUNDLE_ARRAY_SCRIPT) + " " + Quoted(tree_.pictures) + " " +
        Quoted(bundles_) + " " + std::to_string(kShards) + " --both-modes >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  ExpectSamePairsAsDirectScan(Bundles("shard-"));
  // Without a task number the script refuses to guess one.
  EXPECT_NE(std::system(("env -u SLURM_ARRAY_TASK_ID " + Quoted(DUOVEX_BUNDLE_ARRAY_SCRIPT) +
                         " a b 4 2>/dev/null")
                            .c_str()),
            0);
}

TEST_F(BundleCommandTest, AnUnreadableBundleStopsTheImportBeforeAnythingChanges) {
  const std::string good = bundles_ + "/good.dvb";
  ASSERT_EQ(RunCli({"fingerprint", "--bundle", good, tree_.pictures}).exit_code, 0);
  const std::string junk = tree_.folder.Write("bundles/junk.dvb", "DVXBUNDL\x09\0\0\0");
  const CliResult import = RunCli({"import", "--home", tree_.home, "--quiet", good, junk});
  EXPECT_EQ(import.exit_code, 1);
  EXPECT_NE(import.err.find("junk.dvb"), std::string::npos) << import.err;
  EXPECT_FALSE(fs::exists(tree_.home + "/Data/DBase.idb") &&
               fs::file_size(tree_.home + "/Data/DBase.idb") > 0);
}

TEST_F(BundleCommandTest, BundleOptionsAreCheckedBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {.args = {"fingerprint", "--shard", "1/4", "a.jpg"}, .message = "need --bundle"},
      {.args = {"fingerprint", "--bundle", "b.dvb", "--shard", "4/4", "dir"},
       .message = "--shard needs K/N"},
      {.args = {"fingerprint", "--bundle", "b.dvb", "--shard", "x", "dir"},
       .message = "--shard needs K/N"},
      {.args = {"fingerprint", "--bundle", "b.dvb", "dir", "other"}, .message = "one folder"},
      {.args = {"fingerprint", "--bundle", "b.dvb", "--list", "l.txt", "dir"},
       .message = "one folder"},
      {.args = {"import"}, .message = "at least one bundle"},
  };
  for (const Case& c : cases) {
    const CliResult run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.args.front();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace duovex::test

namespace duovex::test {
namespace {

// A tree whose files another machine holds too: its bundle, made while the files were here and
// imported while they are not (an offline volume), keeps them as remote records; a scan pairs
// them as host:/path and --auto-delete turns their removal into a plan instead of touching them.
TEST_F(BundleCommandTest, AutoDeleteOfRemoteFilesWritesAPlanAndTouchesNothing) {
  const std::string copy = tree_.folder.path() + "copy";
  fs::copy(tree_.pictures, copy, fs::copy_options::recursive);
  for (const auto& item : fs::recursive_directory_iterator(copy)) {
    if (item.is_regular_file()) {
      fs::last_write_time(item.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
  }
  std::size_t copied = 0;
  for (const auto& item : fs::recursive_directory_iterator(copy)) copied += item.is_regular_file();
  const std::string bundle = bundles_ + "/copy.dvb";
  ASSERT_EQ(RunCli({"fingerprint", "--bundle", bundle, copy}).exit_code, 0);
  fs::rename(copy, copy + "-away");
  const std::string home = tree_.folder.MakeFolder("with-remote") + "/";
  const CliResult import = RunCli({"import", "--home", home, "--quiet", bundle});
  ASSERT_EQ(import.exit_code, 0) << import.err;
  EXPECT_NE(import.out.find("Remote records renewed: "), std::string::npos) << import.out;
  fs::rename(copy + "-away", copy);

  const CliResult listed =
      RunCli({"scan", "--home", home, "--new", tree_.pictures, "--quiet", "--format", "tsv"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find(":" + copy + "/"), std::string::npos) << listed.out;
  const CliResult without = RunCli({"scan", "--home", home, "--new", tree_.pictures, "--quiet",
                                    "--format", "tsv", "--no-remote"});
  EXPECT_EQ(without.out.find(":" + copy + "/"), std::string::npos) << without.out;

  const CliResult removed = RunCli({"scan", "--home", home, "--new", tree_.pictures, "--quiet",
                                    "--prefer", tree_.pictures, "--auto-delete", "--yes"});
  EXPECT_EQ(removed.exit_code, 0) << removed.err;
  EXPECT_NE(removed.err.find("Removal plan for "), std::string::npos) << removed.err;
  std::size_t scripts = 0;
  for (const auto& item : fs::directory_iterator(home + "Data/Plans")) {
    scripts += item.path().extension() == ".sh" ? 1 : 0;
  }
  EXPECT_EQ(scripts, 1u);
  // Every file of the copy is still there: this machine never removes another's files.
  std::size_t left = 0;
  for (const auto& item : fs::recursive_directory_iterator(copy)) left += item.is_regular_file();
  EXPECT_EQ(left, copied);
  // The plan names, for each file, the file of this machine it was judged a duplicate of.
  for (const auto& item : fs::directory_iterator(home + "Data/Plans")) {
    if (item.path().extension() != ".json") continue;
    std::ifstream in(item.path());
    std::stringstream text;
    text << in.rdbuf();
    const JsonValue plan = ParseJson(text.str());
    ASSERT_FALSE(plan["files"].Array().empty());
    for (const JsonValue& file : plan["files"].Array()) {
      EXPECT_TRUE(file["kept"].String().starts_with(tree_.pictures + "/")) << file["kept"].String();
    }
  }
}

// This machine's pictures at a long path, another machine's copies of them at a short one, and
// the rule "shorter path" keeping those: --auto-delete leaves every local file whose only better
// copy is remote and says so, plans no remote file for another remote one, and does what its dry
// run said; with --remote-keepers the local files go.
TEST_F(BundleCommandTest, AutoDeleteKeepsALocalFileWhoseOnlyBetterCopyIsOnAnotherMachine) {
  const std::string copy = tree_.folder.path() + "c";
  fs::copy(tree_.pictures, copy, fs::copy_options::recursive);
  for (const auto& item : fs::recursive_directory_iterator(copy)) {
    if (item.is_regular_file()) {
      fs::last_write_time(item.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
  }
  const auto count_files = [](const std::string& folder) {
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder))
      files += item.is_regular_file();
    return files;
  };
  const std::size_t copied = count_files(copy);
  const std::string bundle = bundles_ + "/copy.dvb";
  ASSERT_EQ(RunCli({"fingerprint", "--bundle", bundle, copy}).exit_code, 0);
  const std::string mine = tree_.folder.MakeFolder("mine-" + std::string(150, 'x'));
  fs::copy(tree_.pictures, mine, fs::copy_options::recursive);
  const std::string rules = tree_.folder.path() + "rules.txt";
  std::ofstream(rules) << "shorter-path\n";
  // A home that imported the bundle while the copy was away, as from another machine.
  const auto imported_home = [&](const std::string& name) {
    fs::rename(copy, copy + "-away");
    const std::string home = tree_.folder.MakeFolder(name) + "/";
    EXPECT_EQ(RunCli({"import", "--home", home, "--quiet", bundle}).exit_code, 0);
    fs::rename(copy + "-away", copy);
    return home;
  };
  const auto scan = [&](const std::string& home, std::vector<std::string> extra) {
    std::vector<std::string> args = {"scan",    "--home",       home,  "--new",         mine,
                                     "--quiet", "--keep-rules", rules, "--auto-delete", "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  };

  const std::string home = imported_home("trusting-nothing");
  const CliResult dry = scan(home, {"--dry-run", "--format", "json"});
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  const JsonValue plan = ParseJson(dry.out);
  ASSERT_TRUE(plan.Has("remote_kept")) << dry.out;
  std::set<std::string> held;
  for (const JsonValue& file : plan["remote_kept"].Array()) {
    EXPECT_TRUE(file["path"].String().starts_with(mine + "/")) << file["path"].String();
    EXPECT_NE(file["better_copy"].String().find(":" + copy + "/"), std::string::npos);
    held.insert(file["path"].String());
  }
  ASSERT_FALSE(held.empty());
  EXPECT_GT(plan["remote_pairs_kept"].Integer(), 0);
  std::set<std::string> going;
  for (const JsonValue& entry : plan["remove"].Array()) {
    EXPECT_TRUE(entry["path"].String().starts_with(mine + "/")) << entry["path"].String();
    going.insert(entry["path"].String());
  }

  const CliResult kept = scan(home, {});
  EXPECT_EQ(kept.exit_code, 0) << kept.err;
  EXPECT_NE(kept.err.find(std::to_string(held.size()) +
                          (held.size() == 1 ? " file kept: its" : " files kept: their") +
                          " only better copy is on another machine"),
            std::string::npos)
      << kept.err;
  for (const std::string& path : held) {
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_NE(kept.err.find(path + " kept: its only better copy is "), std::string::npos) << path;
  }
  for (const std::string& path : going) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists(home + "Data/Plans"));  // no remote file planned for a remote one
  EXPECT_EQ(count_files(copy), copied);

  const CliResult trusting = scan(imported_home("trusting-bundles"), {"--remote-keepers"});
  EXPECT_EQ(trusting.exit_code, 0) << trusting.err;
  EXPECT_EQ(trusting.err.find("only better copy"), std::string::npos) << trusting.err;
  for (const std::string& path : held) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_EQ(count_files(copy), copied);
}

TEST_F(BundleCommandTest, VerifyFileAcceptsOnlyTheSizeAndDigestOfTheFile) {
  const std::string file = tree_.folder.Write("probe.bin", "abc");
  // XXH3-128 of "abc".
  const std::string digest = "06b05ab6733a618578af5f94892f3950";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
  };
  const Case cases[] = {
      {.name = "match", .args = {"3", digest, file}, .exit_code = 0},
      {.name = "other size", .args = {"4", digest, file}, .exit_code = 1},
      {.name = "other digest", .args = {"3", std::string(32, '0'), file}, .exit_code = 1},
      {.name = "missing", .args = {"3", digest, file + ".gone"}, .exit_code = 1},
      {.name = "a folder", .args = {"3", digest, tree_.folder.path()}, .exit_code = 1},
      {.name = "size not a number", .args = {"3k", digest, file}, .exit_code = 1},
      {.name = "a negative size reads as an option", .args = {"-3", digest, file}, .exit_code = 2},
      {.name = "digest not hex", .args = {"3", "$(id)", file}, .exit_code = 1},
      {.name = "too few operands", .args = {"3", digest}, .exit_code = 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"verify-file"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunCli(args).exit_code, c.exit_code) << c.name;
  }
}

}  // namespace
}  // namespace duovex::test
