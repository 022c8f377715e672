// "Keep best" on groups of the result list: what stays, what goes, the protected folders, the
// list and its selection afterwards, and the undo of the whole action.

#include "app/group_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/safe_removal.h"
#include "results/result_rows_view.h"
#include "tests/app/started_application.h"
#include "tests/results/results_fixtures.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Files A..F with ratings 6..1 (A best); those named in `kept` lie under the protected folder
// keep/, the others in pics/.
struct Groups : test::StartedApplication {
  // Sets up real files on disk, one pair per result row and a first selected row, as after a
  // finished run. Each file holds its own letter as content. An empty `kept` registers no
  // protected folder, and all six files then go to pics/.
  Groups(const std::vector<PairEntry>& pairs, const std::string& kept) {
    if (!kept.empty()) app.protected_folders.Add(home.path() + "keep", true);
    std::vector<test::SetsFile> files;
    for (char name = 'A'; name <= 'F'; ++name) {
      const std::string where = kept.find(name) != std::string::npos ? "keep/" : "pics/";
      // All files get the same record, so nothing but the ratings set below tells best from worst.
      files.push_back({.path = home.Write(where + name + ".jpg", std::string(1, name)),
                       .record = test::MakeRecord(10, 10, 100)});
    }
    app.sets = test::MakeSets(files, pairs);
    for (std::size_t i = 0; i < app.sets.files.size(); ++i) {
      // With six files i runs from 0 to 5, so the unsigned subtraction stays at 1 or above: A gets
      // 6, B gets 5, down to F with 1.
      app.sets.files[i].SetRating(static_cast<float>(6 - i));
    }
    for (const PairEntry& pair : pairs) {
      AddResultRow(app.sets,
                   std::string(1, Name(pair.first)) + " and " + std::string(1, Name(pair.second)));
    }
    // AddResultRow reports nothing, so the observer's copy of the list stays unfilled until this
    // reset. The checks on list_lines depend on it.
    observer.RowsChanged(app.sets.rows, RowsChange::kReset, -1);
    SelectResultRow(observer, app.sets, 0);
  }
  static char Name(std::int32_t file) { return static_cast<char>('A' + file); }
  // Looks at the disk, not at the working sets, and returns the letters of the surviving files in
  // index order, so "ADEF" means that B and C are gone.
  std::string Present() const {
    std::string present;
    for (std::size_t i = 0; i < app.sets.files.size(); ++i) {
      if (fs::exists(app.sets.files[i].path)) present += Name(static_cast<std::int32_t>(i));
    }
    return present;
  }
};

// Each case asks the question first and then removes, on a fresh set of six files. Files outside
// any pair always survive, which is why E and F show up in most expectations. In the case with A
// and C protected, B and D go, and as each of the pairs A-B, B-C and C-D contains one of them, no
// row is left.
TEST(RemoveAllButBest, KeepsTheBestOrTheProtectedFilesOfTheChosenGroups) {
  const struct {
    const char* name;
    std::vector<PairEntry> pairs;
    std::string kept;  // files under the protected folder
    // Group numbers follow the order of each group's first row. For the pairs A-B, C-D, D-E, group
    // 0 is A and B, and group 1 is C, D and E.
    std::vector<int> groups;
    std::string present;            // files still there afterwards
    std::vector<std::string> rows;  // the list afterwards
    std::string question_start;
  } cases[] = {
      {.name = "a chain A-B, B-C keeps A, though C is no pair of A",
       .pairs = {{0, 1}, {1, 2}},
       .kept = "",
       .groups = {0},
       .present = "ADEF",
       .rows = {},
       .question_start = "Keep 1 file of 1 group and remove the other 2 files?"},
      {.name = "only the chosen group",
       .pairs = {{0, 1}, {2, 3}, {3, 4}},
       .kept = "",
       .groups = {1},
       .present = "ABCF",
       .rows = {"A and B"},
       .question_start = "Keep 1 file of 1 group and remove the other 2 files?"},
      {.name = "two groups at once; an index outside the groups is ignored",
       .pairs = {{0, 1}, {2, 3}, {4, 5}},
       .kept = "",
       .groups = {0, 2, 9},
       .present = "ACDE",
       .rows = {"C and D"},
       .question_start = "Keep 2 files of 2 groups and remove the other 2 files?"},
      {.name = "a protected file is kept instead of the best",
       .pairs = {{0, 1}, {0, 2}},
       .kept = "B",
       .groups = {0},
       .present = "BDEF",
       .rows = {},
       .question_start = "Keep 1 file of 1 group and remove the other 2 files?"},
      {.name = "every protected file of a group stays",
       .pairs = {{0, 1}, {1, 2}, {2, 3}},
       .kept = "AC",
       .groups = {0},
       .present = "ACEF",
       .rows = {},
       .question_start = "Keep 2 files of 1 group and remove the other 2 files?"},
      {.name = "a group of protected files only removes nothing",
       .pairs = {{0, 1}, {2, 3}},
       .kept = "AB",
       .groups = {0},
       .present = "ABCDEF",
       .rows = {"A and B", "C and D"},
       .question_start = "Keep 2 files of 1 group and remove the other 0 files?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Groups f(c.pairs, c.kept);
    const std::string question = KeepBestQuestion(f.app, c.groups);
    // Only the start is compared, so the question may go on with further text.
    EXPECT_EQ(question.substr(0, c.question_start.size()), c.question_start) << question;
    const GroupRemovalResult result = RemoveAllButBest(f.app, c.groups);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(f.Present(), c.present);
    EXPECT_EQ(f.app.sets.rows.Texts(), c.rows);
    // The list on screen, the pairs and the rows stay one.
    EXPECT_EQ(f.observer.list_lines, c.rows);
    EXPECT_EQ(f.app.sets.pairs.size(), c.rows.size());
    // When rows remain, the first one must be selected; an empty list has the selection -1.
    EXPECT_EQ(f.app.sets.rows.Selected(), c.rows.empty() ? -1 : 0);
    // Six files exist at the start, so whatever is no longer present must be listed as removed,
    // with no file missing or counted twice.
    EXPECT_EQ(result.removed.size(), 6 - c.present.size());
  }
}

// Folded around the best, as the group view folds: a file that is no pair of the best stays,
// and the question warns when a folder would lose more than half of its listed files.
TEST(RemoveAllButBest, AroundTheBestAChainedFileStays) {
  const struct {
    const char* name;
    std::vector<PairEntry> pairs;
    std::vector<int> groups;
    std::string present;
    bool warned;
  } cases[] = {
      {.name = "a chain A-B, B-C: only B goes",
       .pairs = {{0, 1}, {1, 2}},
       .groups = {0},
       .present = "ACDEF",
       .warned = false},
      {.name = "the group of C alone removes nothing",
       .pairs = {{0, 1}, {1, 2}},
       .groups = {1},
       .present = "ABCDEF",
       .warned = false},
      {.name = "four of the six files of pics go: the question warns",
       .pairs = {{0, 1}, {0, 2}, {0, 3}, {0, 4}},
       .groups = {0},
       .present = "AF",
       .warned = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Groups f(c.pairs, "");
    const std::string question = KeepBestQuestion(f.app, c.groups, GroupFolding::kAroundBest);
    const std::string warning =
        "\n\nWarning: this removes more than half of the files listed in "
        "a folder: 4 of the 6 files in " +
        f.home.path() + "pics.";
    EXPECT_EQ(question.ends_with(warning), c.warned) << question;
    RemoveAllButBest(f.app, c.groups, GroupFolding::kAroundBest);
    EXPECT_EQ(f.Present(), c.present);
    EXPECT_EQ(f.observer.list_lines, f.app.sets.rows.Texts());
  }
}

TEST(RemoveAllButBest, IsOneActionThatUndoRestores) {
  // Two groups, A-B-C and D-E, with F in no pair. Keeping A and D removes C, B and E.
  Groups f({{0, 1}, {1, 2}, {3, 4}}, "");
  const GroupRemovalResult result = RemoveAllButBest(f.app, {0, 1});
  EXPECT_EQ(f.Present(), "ADF");
  // Farthest from the kept file first, so each file still had a pair at its turn.
  EXPECT_EQ(result.removed,
            (std::vector<std::string>{f.app.sets.files[2].path, f.app.sets.files[1].path,
                                      f.app.sets.files[4].path}));
  EXPECT_EQ(result.summary,
            "Keep the best removed 3 files to the garbage folder " + f.app.settings.Garbage + ".");
  EXPECT_NE(f.observer.log.find(result.summary), std::string::npos);

  // One undo must bring back all three files and count as a single action, although two groups
  // were handled.
  const UndoOutcome undo = UndoRemovalsOf(f.app, false);
  EXPECT_EQ(undo.actions.size(), 1u);
  EXPECT_EQ(undo.restored, 3);
  EXPECT_EQ(f.Present(), "ABCDEF");
}

TEST(RemoveAllButBest, AFileThatCannotBeRemovedKeepsItsRows) {
  Groups f({{0, 1}, {2, 3}}, "");
  // The garbage folder is gone: the moves fail and nothing is erased.
  f.app.settings.Garbage = f.home.path() + "gone";
  const GroupRemovalResult result = RemoveAllButBest(f.app, {0, 1});
  // B and D are the files to remove, one from each group, so a failure in the first group must not
  // stop the second from being tried.
  EXPECT_EQ(result.failures.size(), 2u);
  EXPECT_TRUE(result.removed.empty());
  EXPECT_EQ(f.Present(), "ABCDEF");
  // The rows must still match the disk: a pair whose files both exist stays in the list and can be
  // tried again.
  EXPECT_EQ(f.app.sets.rows.Texts(), (std::vector<std::string>{"A and B", "C and D"}));
  EXPECT_NE(result.summary.find("2 could not be removed"), std::string::npos);
}

TEST(RemoveAllButBest, AFailureAmidItsBatchLeavesTheJournalWhole) {
  Groups f({{0, 1}, {1, 2}, {3, 4}}, "");
  // Erasing a folder fails: B, in the middle of the journal's batch, stays.
  f.app.settings.AllowGarbage = false;
  const std::string b = f.app.sets.files[1].path;
  fs::remove(b);
  fs::create_directory(b);
  f.home.Write("pics/B.jpg/inside", "x");
  const GroupRemovalResult result = RemoveAllButBest(f.app, {0, 1});
  EXPECT_EQ(result.removed,
            (std::vector<std::string>{f.app.sets.files[2].path, f.app.sets.files[4].path}));
  EXPECT_EQ(result.failures.size(), 1u);
  const JournalContent journal = ReadRemovalJournal(RemovalSetupOf(f.app).journal_path);
  EXPECT_TRUE(journal.unfinished.empty());
  std::vector<std::string> journaled;
  for (const RemovalRecord& removal : journal.removals) journaled.push_back(removal.original);
  EXPECT_EQ(journaled, result.removed);
  EXPECT_TRUE(fs::is_directory(b));
}

}  // namespace
}  // namespace duovex

namespace duovex {
namespace {

// A RAW and its camera JPEG with a smaller export of the same shot elsewhere, in one group:
// the kept file's same-shot twin stays with it unless RawJpegDuplicates. A twin by camera and
// capture time (the results phase's mark on the pair) stays as a twin by name does.
TEST(PlanGroup, TheTwinOfAKeptRawStaysUnlessAsked) {
  struct Case {
    const char* name;
    bool raw_jpeg_duplicates;
    int best;  // the file rated highest
    std::vector<std::int32_t> kept;
    std::vector<std::int32_t> victims;
    bool export_same_camera = false;  // the pair of the RAW and the export marked one shot
  };
  const Case cases[] = {
      {.name = "the RAW best: its JPEG stays",
       .raw_jpeg_duplicates = false,
       .best = 0,
       .kept = {0, 1},
       .victims = {2}},
      {.name = "the camera JPEG best: its RAW stays",
       .raw_jpeg_duplicates = false,
       .best = 1,
       .kept = {1, 0},
       .victims = {2}},
      {.name = "as duplicates: only the best stays",
       .raw_jpeg_duplicates = true,
       .best = 0,
       .kept = {0},
       .victims = {1, 2}},
      {.name = "the export of the same camera and second stays too",
       .raw_jpeg_duplicates = false,
       .best = 0,
       .kept = {0, 1, 2},
       .victims = {},
       .export_same_camera = true},
      {.name = "marked, but as duplicates: only the best stays",
       .raw_jpeg_duplicates = true,
       .best = 0,
       .kept = {0},
       .victims = {1, 2},
       .export_same_camera = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::StartedApplication started;
    Application& app = started.app;
    app.settings.RawJpegDuplicates = c.raw_jpeg_duplicates;
    const std::vector<test::SetsFile> files = {
        {.path = started.home.Write("shots/IMG_7.dng", "r"), .record = test::MakeRecord(10, 10, 9)},
        {.path = started.home.Write("shots/IMG_7.JPG", "j"), .record = test::MakeRecord(10, 10, 5)},
        {.path = started.home.Write("export/IMG_7.jpg", "e"),
         .record = test::MakeRecord(10, 10, 3)},
    };
    app.sets = test::MakeSets(files, {{0, 1}, {0, 2}, {1, 2}});
    app.sets.pairs[1].camera_shot = c.export_same_camera ? 1 : 0;
    for (std::int32_t i = 0; i < 3; ++i) {
      app.sets.files[static_cast<std::size_t>(i)].SetRating(i == c.best ? 9.0F : 5.0F - i);
    }
    const std::vector<ResultGroup> groups = FoldIntoGroups(app.sets.pairs, app.sets.files, 3);
    ASSERT_EQ(groups.size(), 1u);
    const RemovalAction action(app.status, app.settings, RemovalSetupOf(app));
    const GroupPlan plan = PlanGroup(groups.front(), app.sets, action);
    EXPECT_EQ(plan.kept, c.kept);
    EXPECT_EQ(plan.victims, c.victims);
  }
}

}  // namespace
}  // namespace duovex
