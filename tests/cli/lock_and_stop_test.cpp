// End to end: one Data folder is never written by two processes, and Ctrl-C stops a run while
// keeping what it fingerprinted.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/application.h"
#include "db/database.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_tree.h"
#include "tests/cli/test_images.h"
#include "tests/support/recording_observer.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

// Snapshots the folder as a sorted map from bare file name to full content, so two snapshots
// compare with one == whatever order the directory lists its entries in. An added, removed or
// changed file makes them differ.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    contents[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return contents;
}

TEST(DatabaseLockTest, ASecondProcessIsRefusedAndWritesNothing) {
  CliTree tree;
  ASSERT_EQ(RunCli({"scan", "--home", tree.home, "--new", tree.pictures}).exit_code, 0);
  // The saved file gives the load command below an existing results file to open, so its refusal
  // comes from the lock and not from a missing file. The name gets the extension .RSL.
  ASSERT_EQ(RunCli({"scan", "--home", tree.home, "--new", tree.pictures, "--save",
                    tree.folder.path() + "results"})
                .exit_code,
            0);
  const std::string data = tree.home + "/Data";
  // Taken before holder starts, so a write by the lock holder would fail the last check as well as
  // one by a refused command.
  const auto before = FolderContents(data);

  // Declared before holder and so destroyed after it, which keeps the observer alive for as long
  // as the Application exists.
  RecordingObserver observer;
  Application holder(tree.home, observer);
  holder.Start();  // holds the lock until it is destroyed
  // Compared with the whole of standard error, so one extra line of output fails the test too.
  const std::string refusal =
      "duovex-cli: The database in " + data + " is in use by another Duovex process.\n";
  const std::vector<std::vector<std::string>> commands = {
      {"scan", "--home", tree.home, "--new", tree.pictures},
      {"load", tree.folder.path() + "results.RSL", "--home", tree.home},
      {"optimize-db", "--home", tree.home},
      {"undo", "--home", tree.home},
  };
  for (const auto& args : commands) {
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exit_code, 1) << args.front();
    EXPECT_EQ(result.out, "") << args.front();
    EXPECT_EQ(result.err, refusal) << args.front();
  }
  // Runs while holder still has the lock and after the last of the four commands.
  EXPECT_EQ(FolderContents(data), before);
}

TEST(OptimizeCommandTest, DropsMissingFilesAndPrintsBothSizes) {
  CliTree tree;
  ASSERT_EQ(RunCli({"scan", "--home", tree.home, "--new", tree.pictures}).exit_code, 0);
  fs::remove(tree.Path("forest.jpg"));
  fs::remove(tree.Path("sea.jpg"));
  const CliResult result = RunCli({"optimize-db", "--home", tree.home});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  long long before = -1;
  long long after = -1;
  // sscanf counts conversions, so 2 means that both numbers were read. It says nothing about the
  // text after the second number, which is why the output is rebuilt from the numbers and compared
  // in full below.
  ASSERT_EQ(std::sscanf(result.out.c_str(),
                        "Database size before: %lld bytes\nDatabase size after: %lld bytes\n",
                        &before, &after),
            2)
      << result.out;
  EXPECT_EQ(result.out, "Database size before: " + std::to_string(before) +
                            " bytes\nDatabase size after: " + std::to_string(after) + " bytes\n");
  EXPECT_GT(before, after);

  Database database(tree.home + "/Data/");
  database.OpenDatabase();
  // The scan stored the nine pictures of the tree; two are gone, so seven entries stay. A lookup
  // of a dropped path gives -1.
  EXPECT_EQ(database.index().size(), 7u);
  EXPECT_EQ(database.FindInDatabase(tree.Path("sea.jpg")), -1);
}

// The count of the last "Fingerprinting: N of TOTAL" that the progress line shows, or 0.
int FingerprintedSoFar(const std::string& err, int total) {
  const std::string prefix = "Fingerprinting: ";
  const std::string suffix = " of " + std::to_string(total);
  int done = 0;
  // Each update of the progress line is appended to the captured text, so the search goes through
  // them all and the last complete count wins.
  for (std::size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at + 1)) {
    const std::size_t digits = at + prefix.size();
    const std::size_t end = err.find_first_not_of("0123456789", digits);
    // The text may be read while an update is only half written. With a total of 600,
    // "Fingerprinting: 12" ends in digits and "Fingerprinting: 12 of 6" has a cut suffix; both are
    // skipped, and the count found before them stands.
    if (end == digits || end == std::string::npos || err.compare(end, suffix.size(), suffix) != 0) {
      continue;
    }
    done = std::stoi(err.substr(digits, end - digits));
  }
  return done;
}

TEST(InterruptTest, CtrlCStopsTheRunAndKeepsTheFilesDoneSoFar) {
  constexpr int kFiles = 600;
  TempFolder folder;
  const std::string home = folder.MakeFolder("home");
  const std::string pictures = folder.MakeFolder("pictures");
  // Big enough that fingerprinting them takes well over a second; each file brightens the
  // cells of one picture differently, so that no two files are similar.
  const RgbImage base = Picture(7, 400, 300);
  for (int i = 0; i < kFiles; ++i) {
    RgbImage image = base;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const auto cell =
            static_cast<std::uint32_t>(y * 10 / image.height * 10 + x * 10 / image.width);
        const std::uint32_t shift =
            (static_cast<std::uint32_t>(i + 1) * (cell + 1) * 2654435761u) >> 25;
        for (int c = 0; c < 3; ++c) {
          std::uint8_t& value = image.rgb[(std::size_t(y) * image.width + x) * 3 + c];
          value = static_cast<std::uint8_t>((value + shift) & 0xFF);
        }
      }
    }
    char name[32];
    std::snprintf(name, sizeof name, "/img_%04d.jpg", i);
    WriteJpeg(pictures + name, image, 85);
  }

  // The progress line (standard error is a terminal here) says how far the run has come; the
  // first count above zero triggers Ctrl-C while most files are still to do. One thread decodes
  // them: the line shows a count only every 100 files and at most ten times a second, and with a
  // worker per core a machine with many cores could decode the whole tree in less than that, so
  // the Ctrl-C would find nothing left to stop. File after file, whenever the first count shows,
  // hundreds of files are still ahead.
  int shown = 0;
  const CliResult stopped = RunCli(CliRun{
      .args = {"scan", "--home", home, "--new", pictures, "--threads", "1"},
      .stderr_on_terminal = true,
      .interrupt_when =
          [&](const std::string& err) {
            shown = FingerprintedSoFar(err, kFiles);
            return shown > 0 && shown < kFiles;
          },
      .permission_checks_apply = false,
  });
  EXPECT_EQ(stopped.exit_code, 130) << stopped.err;
  EXPECT_EQ(stopped.out, "");
  ASSERT_GT(shown, 0);

  {
    Database database(home + "/Data/");
    database.OpenDatabase();
    const auto stored = static_cast<int>(database.index().size());
    EXPECT_GE(stored, shown);
    EXPECT_LT(stored, kFiles);
    for (const TDBasePair& entry : database.index()) {
      EXPECT_EQ(entry.FilePath.rfind(pictures + "/img_", 0), 0u) << entry.FilePath;
    }
  }
  const CliResult finished = RunCli({"scan", "--home", home, "--new", pictures, "--quiet"});
  EXPECT_EQ(finished.exit_code, 0) << finished.err;
  Database database(home + "/Data/");
  database.OpenDatabase();
  EXPECT_EQ(database.index().size(), std::size_t{kFiles});
}

}  // namespace
}  // namespace duovex::test
