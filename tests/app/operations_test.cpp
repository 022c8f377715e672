/*
 * Runs the operations on a result list from end to end: saving and loading it, removing a file of
 * a pair, auto delete and optimizing the database. The tests start from two files and one pair,
 * mostly brought in by loading a results file, and then look at the working sets, the database,
 * the disk and what the recording observer was told. Failures are expected as exceptions or in the
 * returned result, not as errors shown through the observer. A load must also pair its busy and
 * idle events, even when it throws.
 */
#include "app/operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/error.h"
#include "results/pair_viewer.h"
#include "results/results_file.h"
#include "tests/app/started_application.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Builds its lists under the temporary home folder, so each test has its own paths and database.
struct Fixture : test::StartedApplication {
  // Files x0.jpg (small) and x1.jpg (large) with the pair (x1, x0): already best first.
  WorkingSets TwoFiles() const {
    // Only paths and records are made here, no picture files. MakeRecord takes the height before
    // the width, so x1 is 640 wide and 480 high.
    return test::MakeSets(
        {{.path = home.path() + "pics/x0.jpg", .record = test::MakeRecord(100, 100, 2000, 1)},
         {.path = home.path() + "pics/x1.jpg", .record = test::MakeRecord(480, 640, 90000, 2)}},
        {{1, 0}});
  }
  // Loads TwoFiles() from a results file, with both picture files on disk.
  void LoadTwoExistingFiles() {
    // After the load, row 0 is the pair (x1, x0): side 1 is x1, the better file, and side 2 is x0.
    WriteResults("list.RSL", TwoFiles());
    home.Write("pics/x0.jpg", "x0");
    home.Write("pics/x1.jpg", "x1");
    LoadResultsList(app, home.path() + "list.RSL");
  }
  // The text comes straight from FormatResultsFile, so the load tests do not depend on
  // SaveResultsList. The full path of the written file is returned.
  std::string WriteResults(const std::string& name, const WorkingSets& sets) const {
    return home.Write(name, FormatResultsFile(sets));
  }
};

// Expected of a load that works and of one that throws alike: a missing idle event would mean the
// lock was left on.
const std::vector<std::string> kBusyThenIdle = {"busy load results", "idle load results"};

TEST(SaveResultsList, WritesTheSetsAndReplacesAnEarlierFile) {
  Fixture f;
  f.app.sets = f.TwoFiles();
  SaveResultsList(f.app, f.home.path() + "list.RSL");
  const std::string first = test::ReadFile(f.home.path() + "list.RSL");
  EXPECT_EQ(first, FormatResultsFile(f.app.sets));
  // Saving again over the same path must give the same bytes; appending to the old file would
  // double them.
  SaveResultsList(f.app, f.home.path() + "list.RSL");
  EXPECT_EQ(test::ReadFile(f.home.path() + "list.RSL"), first);
  // No question is asked and nothing is reported: the outcome is the caller's to show.
  EXPECT_TRUE(f.observer.errors.empty());
}

TEST(SaveResultsList, AFailureThrowsNamingTheFile) {
  Fixture f;
  f.app.sets = f.TwoFiles();
  try {
    // The parent folders do not exist, so the file cannot be opened for writing.
    SaveResultsList(f.app, f.home.path() + "no/such/folder/list.RSL");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("no/such/folder/list.RSL"), std::string::npos);
  }
  EXPECT_TRUE(f.observer.errors.empty());
}

TEST(LoadResults, RebuildsTheSetsUnderTheLockAndRunsTheResultsPhase) {
  Fixture f;
  WorkingSets saved = f.TwoFiles();
  saved.pairs = {{0, 1}};  // worse file first: the results phase turns it round
  f.WriteResults("list.RSL", saved);
  std::vector<bool> busy_during_load;
  // Samples the lock each time the load lets messages be processed, which is when the user could
  // otherwise start something else.
  f.observer.on_process_messages = [&] { busy_during_load.push_back(f.observer.IsBusy()); };
  LoadResultsList(f.app, f.home.path() + "list.RSL");

  EXPECT_TRUE(f.observer.errors.empty());
  ASSERT_EQ(f.app.sets.files.size(), 2u);
  // Only the pair is turned, from (0, 1) to (1, 0); the files keep the order they have in the
  // results file.
  EXPECT_EQ(f.app.sets.files[0].path, saved.files[0].path);
  EXPECT_EQ(f.app.sets.pairs, (std::vector<PairEntry>{{1, 0}}));
  EXPECT_EQ(f.app.sets.rows.Texts(), (std::vector<std::string>{"x1.jpg and x0.jpg"}));
  EXPECT_EQ(f.observer.list_lines, f.app.sets.rows.Texts());
  EXPECT_EQ(f.observer.pairs_shown.back(), 0);
  EXPECT_EQ(ViewPair(f.app.sets, f.app.settings, 0).first.caption, "Best File: x1.jpg");
  EXPECT_GT(f.app.sets.files[1].Rating(), f.app.sets.files[0].Rating());

  // Records new to the database carry the file's numbers and are marked as not cut.
  ASSERT_EQ(f.app.database.index().size(), 2u);
  // Index entry, record and fingerprint share the same position i. The record comparison is
  // between pointers, so the database and the working sets must hold one object, not two equal
  // ones.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.app.database.index()[i].FilePath, saved.files[i].path);
    EXPECT_EQ(f.app.database.records()[i], f.app.sets.fingerprints[i]);
    const CompactRecord& stored = *f.app.sets.fingerprints[i];
    EXPECT_EQ(stored.Cells, saved.fingerprints[i]->Cells);
    EXPECT_EQ(stored.FileSize, saved.fingerprints[i]->FileSize);
    EXPECT_NE(stored.CropState, kCropStateDone);
    EXPECT_EQ(stored.CropBottom, 1.0f);
  }

  EXPECT_EQ(f.observer.activity_events, kBusyThenIdle);
  // Without a sample the loop below would pass without checking anything.
  EXPECT_FALSE(busy_during_load.empty());
  for (bool busy : busy_during_load) EXPECT_TRUE(busy);
  EXPECT_EQ(f.observer.database_sizes.size(), 1u);
  // All four gauges end full although the log tells of the results phase only: a load has no
  // comparing to do, yet it must not leave a gauge half way.
  for (Phase phase : {Phase::kFileList, Phase::kLoading, Phase::kComparing, Phase::kResults}) {
    EXPECT_EQ(f.observer.gauges[phase].progress, 100) << static_cast<int>(phase);
  }
  EXPECT_EQ(f.observer.log, "T: Preparing Results Started\r\nT: Preparing Results Completed\r\n");
}

// The bytes can match only because TwoFiles() lists its pair best first; a pair the other way
// round would be turned by the load and saved differently.
TEST(LoadResults, LoadThenSaveWritesTheSameFile) {
  Fixture f;
  const std::string original = test::ReadFile(f.WriteResults("list.RSL", f.TwoFiles()));
  LoadResultsList(f.app, f.home.path() + "list.RSL");
  SaveResultsList(f.app, f.home.path() + "again.RSL");
  EXPECT_EQ(test::ReadFile(f.home.path() + "again.RSL"), original);
}

TEST(LoadResults, PathsTheDatabaseKnowsKeepTheirStoredRecords) {
  Fixture f;
  const WorkingSets saved = f.TwoFiles();
  // The numbers differ from those in the results file (100 by 100), so the checks below can tell
  // which record was used. Only x0 is known to the database; x1 is new to it.
  const FingerprintRecord known = test::MakeRecord(33, 44, 5555, 9);
  f.app.database.AddToDatabase(saved.files[0].path, known);
  f.app.database.set_last_sorted(0);  // sorted in, so the lookup finds it
  f.WriteResults("list.RSL", saved);
  LoadResultsList(f.app, f.home.path() + "list.RSL");
  ASSERT_EQ(f.app.sets.fingerprints.size(), 2u);
  EXPECT_EQ(f.app.sets.fingerprints[0]->Height, 33);
  EXPECT_EQ(f.app.sets.fingerprints[0]->Cells, known.Cells);
  // x0 is the second file of the pair, and the text puts width before height: 44x33 for a height
  // of 33.
  EXPECT_EQ(ViewPair(f.app.sets, f.app.settings, 0).second.resolution, "44x33");
}

TEST(LoadResults, DamagedFileLoadsNothingAndUnlocks) {
  Fixture f;
  // A previous load that the damaged one replaces.
  f.WriteResults("good.RSL", f.TwoFiles());
  LoadResultsList(f.app, f.home.path() + "good.RSL");
  ASSERT_EQ(f.app.sets.pairs.size(), 1u);
  // Counted after the good load, so a record added by a damaged file would show.
  const std::size_t records_before = f.app.database.records().size();

  const std::string valid = FormatResultsFile(f.TwoFiles());
  // The list has two files, so pair index 7 is out of range. The fault lies behind the file
  // entries, and their paths are new to the database: the unchanged record count shows that
  // nothing is added before the pairs have been checked.
  WorkingSets other = test::MakeSets(
      {{.path = f.home.path() + "pics/new0.jpg", .record = test::MakeRecord(10, 10, 1)},
       {.path = f.home.path() + "pics/new1.jpg", .record = test::MakeRecord(10, 10, 1)}},
      {{0, 7}});
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {.name = "pair index",
       .bytes = FormatResultsFile(other),
       .message = "line 4: List index out of bounds (7)"},
      {.name = "cut short",
       .bytes = valid.substr(0, valid.size() / 2),
       .message = "line 2: File too short for 2 files and 1 pairs"},
      {.name = "not a number", .bytes = "2 x\r\n", .message = "line 1: Invalid numeric input"},
  };
  for (const Case& c : cases) {
    // The observer keeps adding to its records, so they are emptied for each case; otherwise the
    // events of the good load would be counted too.
    f.observer.errors.clear();
    f.observer.activity_events.clear();
    f.observer.pairs_shown.clear();
    f.home.Write("bad.RSL", c.bytes);
    std::string message;
    try {
      LoadResultsList(f.app, f.home.path() + "bad.RSL");
    } catch (const Error& error) {
      message = error.what();
    }
    EXPECT_EQ(message, "Results file " + f.home.path() + "bad.RSL, " + c.message) << c.name;
    EXPECT_TRUE(f.observer.errors.empty()) << c.name;
    EXPECT_EQ(f.app.database.records().size(), records_before) << c.name;
    // The earlier list is gone as well: a failed load leaves empty sets, not the old ones. Only
    // the first case has a list to discard, the later ones start from empty sets.
    EXPECT_TRUE(f.app.sets.files.empty()) << c.name;
    EXPECT_TRUE(f.app.sets.fingerprints.empty()) << c.name;
    EXPECT_TRUE(f.app.sets.pairs.empty()) << c.name;
    EXPECT_TRUE(f.app.sets.rows.Empty()) << c.name;
    EXPECT_TRUE(f.observer.list_lines.empty()) << c.name;
    // The viewer cleared, first for the discarded sets, then again for the half-built ones.
    EXPECT_EQ(f.observer.pairs_shown, (std::vector<int>{-1, -1})) << c.name;
    EXPECT_EQ(f.observer.activity_events, kBusyThenIdle) << c.name;
  }
}

TEST(RemoveFileOfPair, RemovesTheChosenSideOfTheRowAndRefusesRowsOutsideTheList) {
  Fixture f;
  f.LoadTwoExistingFiles();

  // The list has one row, so 1 is just past its end and -1 just before its start. Both must throw
  // before the pair is touched.
  EXPECT_THROW(RemoveFileOfPair(f.app, 1, 2), Error);
  EXPECT_THROW(RemoveFileOfPair(f.app, -1, 1), Error);
  EXPECT_EQ(f.app.sets.pairs.size(), 1u);

  // The second (worse) file goes to the garbage folder, and its row with it.
  EXPECT_EQ(RemoveFileOfPair(f.app, 0, 2), std::nullopt);
  EXPECT_FALSE(fs::exists(f.home.path() + "pics/x0.jpg"));
  // The file arrives under its bare name with its content unchanged.
  EXPECT_EQ(test::ReadFile(f.app.settings.Garbage + "/x0.jpg"), "x0");
  EXPECT_TRUE(f.app.sets.pairs.empty());
  EXPECT_TRUE(f.app.sets.rows.Empty());
  EXPECT_TRUE(f.observer.list_lines.empty());
  EXPECT_TRUE(f.observer.errors.empty());
}

TEST(AutoDeletePairs, AsksNothingAndSaysWhatWasRemoved) {
  Fixture f;
  f.LoadTwoExistingFiles();
  const AutoDeleteResult result = AutoDeletePairs(f.app);
  // x0 is the worse file of the only pair, so it goes and x1 stays. The caller learns this from
  // the result.
  EXPECT_EQ(result.removed, (std::vector<std::string>{f.home.path() + "pics/x0.jpg"}));
  EXPECT_TRUE(result.failures.empty());
  EXPECT_TRUE(f.app.sets.pairs.empty());
  EXPECT_TRUE(fs::exists(f.home.path() + "pics/x1.jpg"));
  EXPECT_FALSE(fs::exists(f.home.path() + "pics/x0.jpg"));
}

TEST(OptimizeDatabase, GivesTheSizesBeforeAndAfterAndShowsTheNewOne) {
  Fixture f;
  f.LoadTwoExistingFiles();  // two records, both files present
  // The first run writes the two loaded records to disk and gives the second run its starting
  // size. Without it, the drop caused by the missing file could not be measured.
  const DatabaseSizes both = OptimizeDatabase(f.app);
  EXPECT_GT(both.after, both.before);         // the loaded records were not on the disk yet
  fs::remove(f.home.path() + "pics/x0.jpg");  // one record now names a missing file
  const DatabaseSizes sizes = OptimizeDatabase(f.app);
  EXPECT_EQ(sizes.before, both.after);
  EXPECT_LT(sizes.after, sizes.before);
  EXPECT_EQ(f.observer.database_sizes.back(), sizes.after);
  // The gauge is back at 0 once the work is done, unlike those of a load, which stay at 100.
  EXPECT_EQ(f.observer.gauges[Phase::kOptimizing].progress, 0);
}

}  // namespace
}  // namespace duovex
