#include "results/restored_pairs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "results/deletion.h"
#include "results/result_rows_view.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Files A, B, C on disk, in pairs (A, B), (A, C), (B, C), each shown in the result list.
struct RemovalRun {
  test::TempFolder folder;
  RecordingObserver observer;
  Status status{observer};
  Settings settings;
  WorkingSets sets;

  RemovalRun() {
    settings.AllowGarbage = true;
    settings.Garbage = folder.MakeFolder("Garbage");
    std::vector<test::SetsFile> files;
    for (const char* name : {"A", "B", "C"}) {
      files.push_back({.path = folder.Write(std::string(name) + ".jpg", name),
                       .record = test::MakeRecord(10, 10, 100)});
    }
    sets = test::MakeSets(files, {{0, 1}, {0, 2}, {1, 2}});
    for (const PairEntry& pair : sets.pairs) AddResultRow(sets, Line(pair));
  }
  std::string Line(const PairEntry& pair) const {
    return fs::path(sets.files[pair.first].path).stem().string() + "-" +
           fs::path(sets.files[pair.second].path).stem().string();
  }
  std::string Path(int file) const { return sets.files[file].path; }
  // Removes file `which` (1 or 2) of the pair in `row`.
  void Delete(int row, int which) {
    SelectResultRow(observer, sets, row);
    ASSERT_FALSE(DeleteFromPair(status, sets, settings, which, false));
  }
  // Brings a removed file back from the garbage folder.
  void Restore(int file) {
    fs::rename(settings.Garbage + "/" + fs::path(Path(file)).filename().string(), Path(file));
  }
};

TEST(RestorePairsOf, BringsBackThePairsWhoseFilesAreAllThere) {
  RemovalRun run;
  run.Delete(0, 1);  // A: (A, B) and (A, C) go
  ASSERT_EQ(run.sets.pairs, (std::vector<PairEntry>{{1, 2}}));
  run.Restore(0);
  EXPECT_EQ(RestorePairsOf(run.observer, run.sets, {run.Path(0)}), 2);
  EXPECT_EQ(run.sets.pairs, (std::vector<PairEntry>{{1, 2}, {0, 1}, {0, 2}}));
  EXPECT_EQ(run.sets.rows.Count(), 3);
  EXPECT_TRUE(run.sets.removed_pairs.empty());
}

TEST(RestorePairsOf, APairWaitsForItsOtherFile) {
  RemovalRun run;
  run.Delete(0, 1);  // A: (A, B) and (A, C) go, (B, C) stays
  run.Delete(0, 2);  // C: (B, C) goes
  ASSERT_TRUE(run.sets.pairs.empty());
  run.Restore(0);
  // A is back, C is not: only (A, B) returns.
  EXPECT_EQ(RestorePairsOf(run.observer, run.sets, {run.Path(0)}), 1);
  EXPECT_EQ(run.sets.pairs, (std::vector<PairEntry>{{0, 1}}));
  run.Restore(2);
  EXPECT_EQ(RestorePairsOf(run.observer, run.sets, {run.Path(2)}), 2);
  EXPECT_EQ(run.sets.pairs, (std::vector<PairEntry>{{0, 1}, {0, 2}, {1, 2}}));
  EXPECT_EQ(run.sets.rows.Count(), 3);
}

TEST(RestorePairsOf, NothingComesBackForAFileStillGoneOrNotRestored) {
  RemovalRun run;
  run.Delete(0, 1);
  // Named as restored, but not there (restored elsewhere, or moved away again).
  EXPECT_EQ(RestorePairsOf(run.observer, run.sets, {run.Path(0)}), 0);
  EXPECT_EQ(RestorePairsOf(run.observer, run.sets, {}), 0);
  EXPECT_EQ(run.sets.pairs.size(), 1u);
  EXPECT_EQ(run.sets.removed_pairs.size(), 2u);
  run.sets.Clear();  // a new run forgets them
  EXPECT_TRUE(run.sets.removed_pairs.empty());
}

}  // namespace
}  // namespace duovex
