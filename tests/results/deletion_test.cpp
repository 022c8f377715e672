/*
 * Runs removals on real files in a temporary folder and checks that the disk, the pair list, the
 * result rows and what the observer was told still agree afterwards. One fixture builds six small
 * files and lists the pairs a test gives it; row n stands for pair n throughout. Removing from a
 * pair acts on the selected row, so those tests select first, while auto delete walks the whole
 * list by itself. Failures are provoked with a missing garbage folder or read-only folders, which
 * have to be set up after the files are in place.
 */
#include "results/deletion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "results/pair_viewer.h"
#include "results/result_rows_view.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/permission_checks.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Files A..F in a temporary folder, the given pairs in the pair list and the result list.
struct Results {
  test::TempFolder folder;
  RecordingObserver observer;
  // Takes the observer at construction, so the observer has to stay declared above it.
  Status status{observer};
  Settings settings;
  WorkingSets sets;

  // All six files are written whatever the pairs are, so a test can also see that files outside
  // the pairs survive. The garbage folder exists even when the setting that uses it is off.
  explicit Results(const std::vector<PairEntry>& pairs, bool allow_garbage = false) {
    settings.AllowGarbage = allow_garbage;
    settings.Garbage = folder.MakeFolder("Garbage");
    std::vector<test::SetsFile> files;
    // The order gives A.jpg index 0 and F.jpg index 5, which the constants A to F and the 'A' +
    // index texts rely on. Each file holds its own name as content, so a moved file can be
    // recognized.
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg"}) {
      files.push_back({.path = folder.Write(std::string("Pics/") + name, name),
                       .record = test::MakeRecord(10, 10, 100)});
    }
    sets = test::MakeSets(files, pairs);
    // Rows go in by the order of the pairs, which keeps row and pair indexes equal; the pair {0,
    // 1} becomes the text "A and B".
    for (const PairEntry& pair : pairs) {
      AddResultRow(sets, std::string(1, static_cast<char>('A' + pair.first)) + " and " +
                             std::string(1, static_cast<char>('A' + pair.second)));
    }
    // The rows above were added without the observer, so its copy of the list is brought level
    // here. Without this the comparison in Rows() would start from an empty list.
    observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
  }
  void Select(int row) { SelectResultRow(observer, sets, row); }
  // The engine's row count and selection, once the list on screen is seen to agree.
  int Rows() const {
    // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(observer.list_lines, sets.rows.Texts());
    return sets.rows.Count();
  }
  int Selected() const {
    EXPECT_EQ(observer.list_selected, sets.rows.Selected());
    return sets.rows.Selected();
  }
  // Looks in Pics alone, so a file moved to the garbage folder or elsewhere counts as gone.
  bool Present(char file) const {
    return fs::exists(folder.path() + "Pics/" + std::string(1, file) + ".jpg");
  }
};

constexpr std::int32_t A = 0, B = 1, C = 2, D = 3, E = 4, F = 5;

TEST(DeleteFromPair, RemovesTheFileAndItsRowsAndMovesTheSelection) {
  struct Case {
    const char* name;
    std::vector<PairEntry> pairs;
    int selected;
    // 1 removes the first file of the selected pair, 2 the second.
    int which;
    char removed;
    std::vector<PairEntry> remaining;
    int selected_after;
  };
  // The new selection is the old index less the rows removed above it, held to the last row left.
  // With row 1 selected in (A, B), (C, B), (D, E), (B, F), removing B takes rows 0, 1 and 3; one
  // of them was above, so row 0 is selected. Removing E from the last of three rows leaves index 2
  // past the end, so it becomes 1.
  const Case cases[] = {
      {.name = "second of (A, B): (A, B) and (B, C) go",
       .pairs = {{A, B}, {B, C}, {A, D}},
       .selected = 0,
       .which = 2,
       .removed = 'B',
       .remaining = {{A, D}},
       .selected_after = 0},
      {.name = "first of the last row: selection falls back to the new last row",
       .pairs = {{A, B}, {C, D}, {E, F}},
       .selected = 2,
       .which = 1,
       .removed = 'E',
       .remaining = {{A, B}, {C, D}},
       .selected_after = 1},
      {.name = "only the selected row goes",
       .pairs = {{A, B}, {C, B}, {C, D}},
       .selected = 2,
       .which = 2,
       .removed = 'D',
       .remaining = {{A, B}, {C, B}},
       .selected_after = 1},
      {.name = "the row after the removed one takes its place",
       .pairs = {{A, B}, {A, C}, {D, E}, {A, F}},
       .selected = 2,
       .which = 1,
       .removed = 'D',
       .remaining = {{A, B}, {A, C}, {A, F}},
       .selected_after = 2},
      {.name = "removed rows above move the selection with them",
       .pairs = {{A, B}, {C, B}, {D, E}, {B, F}},
       .selected = 1,
       .which = 2,
       .removed = 'B',
       .remaining = {{D, E}},
       .selected_after = 0},
      {.name = "a removed row above and the selected row",
       .pairs = {{A, B}, {C, D}, {A, E}, {F, C}},
       .selected = 2,
       .which = 1,
       .removed = 'A',
       .remaining = {{C, D}, {F, C}},
       .selected_after = 1},
  };
  for (const Case& c : cases) {
    Results r(c.pairs);
    r.Select(c.selected);
    EXPECT_EQ(DeleteFromPair(r.status, r.sets, r.settings, c.which, true), std::nullopt) << c.name;

    EXPECT_EQ(r.sets.pairs, c.remaining) << c.name;
    EXPECT_EQ(r.Rows(), static_cast<int>(c.remaining.size())) << c.name;
    EXPECT_EQ(r.Selected(), c.selected_after) << c.name;
    for (char file = 'A'; file <= 'F'; ++file) {
      EXPECT_EQ(r.Present(file), file != c.removed) << c.name << ": " << file;
    }
    // The rows that stay are the rows of the pairs that stay, and the viewer shows the selection.
    const PairEntry shown = c.remaining[c.selected_after];
    EXPECT_EQ(r.observer.list_lines[c.selected_after],
              std::string(1, static_cast<char>('A' + shown.first)) + " and " +
                  std::string(1, static_cast<char>('A' + shown.second)))
        << c.name;
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(r.observer.pairs_shown.empty()) << c.name;
    EXPECT_EQ(r.observer.pairs_shown.back(), c.selected_after) << c.name;
    EXPECT_EQ(ViewPair(r.sets, r.settings, r.observer.pairs_shown.back()).first.caption,
              "Best File: " + std::string(1, static_cast<char>('A' + shown.first)) + ".jpg")
        << c.name;
    // The file keeps its entry in the working file list.
    EXPECT_EQ(r.sets.files.size(), 6u) << c.name;
  }
}

TEST(DeleteFromPair, LastPairClearsTheViewerOnlyWhenAskedTo) {
  for (const bool refresh : {true, false}) {
    Results r({{A, B}});
    r.Select(0);
    DeleteFromPair(r.status, r.sets, r.settings, 1, refresh);
    EXPECT_TRUE(r.sets.pairs.empty());
    EXPECT_EQ(r.Rows(), 0);
    // The whole list is compared: selecting the row reports nothing to the viewer, and -1 is the
    // report that clears it.
    EXPECT_EQ(r.observer.pairs_shown, refresh ? std::vector<int>{-1} : std::vector<int>{});
  }
}

TEST(DeleteFromPair, NoSelectionDoesNothing) {
  Results r({{A, B}, {C, D}});
  // No row was selected beforehand, so there is no pair to take a file from, even though the list
  // has two.
  DeleteFromPair(r.status, r.sets, r.settings, 1, true);
  EXPECT_EQ(r.sets.pairs.size(), 2u);
  EXPECT_EQ(r.Rows(), 2);
  for (char file = 'A'; file <= 'F'; ++file) EXPECT_TRUE(r.Present(file)) << file;
}

TEST(DeleteFromPair, GarbageSettingMovesInsteadOfErasing) {
  Results r({{A, B}}, /*allow_garbage=*/true);
  r.Select(0);
  DeleteFromPair(r.status, r.sets, r.settings, 2, true);
  EXPECT_FALSE(r.Present('B'));
  // The content equals the old name, which shows that B itself arrived and kept its file name.
  EXPECT_EQ(test::ReadFile(r.settings.Garbage + "/B.jpg"), "B.jpg");
}

// A file still there after its removal was not removed: the rows stay, the selection stays,
// the operations log names the file and the cause, and the same text comes back.
TEST(DeleteFromPair, AFileThatStaysKeepsItsPairsAndIsLogged) {
  struct Case {
    const char* name;
    bool allow_garbage;
    bool read_only_folder;
    std::string message;  // %P% stands for the pictures folder, %G% for the garbage folder
  };
  const Case cases[] = {
      {.name = "garbage folder deleted while the program ran",
       .allow_garbage = true,
       .read_only_folder = false,
       .message = "Could not move %P%B.jpg to the garbage folder %G%: No such file or directory"},
      {.name = "read-only folder, moving",
       .allow_garbage = true,
       .read_only_folder = true,
       .message = "Could not move %P%B.jpg to the garbage folder %G%: Permission denied"},
      {.name = "read-only folder, erasing",
       .allow_garbage = false,
       .read_only_folder = true,
       .message = "Could not delete %P%B.jpg: Permission denied"},
  };
  for (const Case& c : cases) {
    Results r({{A, B}, {B, C}, {D, E}}, c.allow_garbage);
    const std::string pics = r.folder.path() + "Pics/";
    // Works because the garbage folder is still empty; fs::remove does not delete a folder with
    // entries.
    if (!c.read_only_folder) fs::remove(r.settings.Garbage);
    // Read and execute let the files be found but not renamed or unlinked, since both need write
    // permission on the folder. It comes after the fixture has written its files there.
    if (c.read_only_folder) fs::permissions(pics, fs::perms::owner_read | fs::perms::owner_exec);
    // Has to live through the removal below. Being declared after r, it is also destroyed before r
    // and its temporary folder.
    test::PermissionChecksApply checks;
    if (!checks.active()) GTEST_SKIP() << "cannot make permissions apply to root";
    // A fixed clock lets the log line be compared as a whole.
    r.status.SetClockText([] { return "12:00"; });
    r.Select(1);

    std::string expected = c.message;
    expected.replace(expected.find("%P%"), 3, pics);
    // The erasing message has no %G%, so its absence is expected; 3 is the length of either
    // marker.
    if (const std::size_t at = expected.find("%G%"); at != std::string::npos) {
      expected.replace(at, 3, r.settings.Garbage);
    }
    // Row 1 is (B, C), so the file is B, which also stands in row 0. Both rows have to stay.
    EXPECT_EQ(DeleteFromPair(r.status, r.sets, r.settings, 1, true), expected) << c.name;
    EXPECT_TRUE(r.Present('B')) << c.name;
    EXPECT_EQ(r.sets.pairs, (std::vector<PairEntry>{{A, B}, {B, C}, {D, E}})) << c.name;
    EXPECT_EQ(r.Rows(), 3) << c.name;
    EXPECT_EQ(r.Selected(), 1) << c.name;
    EXPECT_EQ(r.status.log_text(), "12:00: " + expected + "\r\n") << c.name;
    EXPECT_TRUE(r.observer.errors.empty()) << c.name;  // the caller reports it
  }
}

// Pairs (A, B), (C, B), (C, D), (E, F) with B and F staying: B is tried once and its rows
// stay, D goes, F stays; every failure is returned once.
TEST(AutoDelete, FilesThatStayKeepTheirPairsAndThePassesGoOnBelowThem) {
  Results r({{A, B}, {C, B}, {C, D}, {E, F}});
  const std::string pics = r.folder.path() + "Pics/";
  // B and F are kept by a folder they cannot leave: a link would be removed, so each gets a
  // read-only folder of its own.
  for (const char* name : {"B.jpg", "F.jpg"}) {
    const std::string locked = r.folder.MakeFolder(std::string("Locked") + name);
    fs::rename(pics + name, locked + "/" + name);
    // 'B' - 'A' is 1 and 'F' - 'A' is 5, the indexes of the two files. The entry must follow the
    // move, or the removal would work on the old path.
    r.sets.files[name[0] - 'A'].path = locked + "/" + name;
    // Only after the rename, which needs write permission on this folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  test::PermissionChecksApply checks;
  if (!checks.active()) GTEST_SKIP() << "cannot make permissions apply to root";

  const AutoDeleteResult result = AutoDelete(r.status, r.sets, r.settings);
  // Fatal, as the checks below index both failures.
  ASSERT_EQ(result.failures.size(), 2u);
  EXPECT_EQ(result.removed, (std::vector<std::string>{pics + "D.jpg"}));
  EXPECT_NE(result.failures[0].find("LockedB.jpg/B.jpg"), std::string::npos) << result.failures[0];
  EXPECT_NE(result.failures[1].find("LockedF.jpg/F.jpg"), std::string::npos) << result.failures[1];
  EXPECT_EQ(r.sets.pairs, (std::vector<PairEntry>{{A, B}, {C, B}, {E, F}}));
  EXPECT_EQ(r.Rows(), 3);
  EXPECT_FALSE(r.Present('D'));
  // One call for each of the four listed pairs, although only three files are tried.
  EXPECT_EQ(r.observer.process_messages_calls, 4);
  EXPECT_EQ(RemovalFailuresText(result.failures),
            "2 files could not be removed:\n" + result.failures[0] + "\n" + result.failures[1]);
}

// Decided pairs shown in the list ("Show decided pairs") are never auto deleted, nor counted as
// pairs protected folders keep; the pairs around them are.
TEST(AutoDelete, PassesOverPairsADecisionCovers) {
  struct Case {
    const char* name;
    std::vector<PairEntry> pairs;
    std::string kept;
    int rows_left;
  };
  const Case cases[] = {
      {.name = "a decided pair alone",
       .pairs = {{.first = A, .second = B, .decided = kDecidedNotDuplicate}},
       .kept = "ABCDEF",
       .rows_left = 1},
      {.name = "between undecided ones",
       .pairs = {{.first = C, .second = D},
                 {.first = A, .second = B, .decided = kDecidedKeepAll},
                 {.first = E, .second = F}},
       .kept = "ABCE",
       .rows_left = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Results r(c.pairs);
    const RemovalAction action(r.status, r.settings, RemovalSetup{});
    // Planned before the removal runs, because that shortens the pair list the plan reads.
    const AutoDeletePlan plan = PlanAutoDelete(r.sets.pairs, r.sets.files, action);
    // The plan must count the files that really go: with "ABCE" kept, 6 - 4 gives 2, which are D
    // and F.
    EXPECT_EQ(plan.files, static_cast<int>(6 - c.kept.size()));
    const AutoDeleteResult result = AutoDelete(r.status, r.sets, r.settings);
    // The decided pair stays, but for its decision and not for a protected folder, so it must not
    // be counted here.
    EXPECT_EQ(result.protected_pairs, 0);
    EXPECT_TRUE(result.failures.empty());
    std::string kept;
    for (char file = 'A'; file <= 'F'; ++file) {
      if (r.Present(file)) kept += file;
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(r.Rows(), c.rows_left);
  }
}

TEST(AutoDelete, RemovesTheSecondFileOfEveryRemainingPair) {
  struct Case {
    std::vector<PairEntry> pairs;
    std::string kept;
    int passes;
  };
  // The walk goes from the top, and the kept files show it. In (A, B), (C, A), (B, D), B goes
  // first and takes the third pair with it, so D survives; then A goes. From the bottom, D would
  // go and B would stay.
  const Case cases[] = {
      {.pairs = {{A, B}, {B, C}}, .kept = "ACDEF", .passes = 2},
      {.pairs = {{A, B}, {C, D}, {A, E}}, .kept = "ACF", .passes = 3},
      {.pairs = {{A, B}, {C, A}, {B, D}}, .kept = "CDEF", .passes = 3},
  };
  for (const Case& c : cases) {
    Results r(c.pairs);
    const AutoDeleteResult result = AutoDelete(r.status, r.sets, r.settings);

    // The question is the front end's: the operation asks nothing (the observer has no way to).
    EXPECT_EQ(result.removed.size(), 6 - c.kept.size());
    EXPECT_TRUE(result.failures.empty());
    EXPECT_TRUE(r.sets.pairs.empty());
    EXPECT_EQ(r.Rows(), 0);
    // Letters are appended from A to F, so the expected text has to be in alphabetical order.
    std::string kept;
    for (char file = 'A'; file <= 'F'; ++file) {
      if (r.Present(file)) kept += file;
    }
    EXPECT_EQ(kept, c.kept);
    // Counts the pairs listed at the start, not the files removed: the last case removes two files
    // and still expects three calls.
    EXPECT_EQ(r.observer.process_messages_calls, c.passes);
    EXPECT_EQ(r.observer.pairs_shown, std::vector<int>{-1});  // cleared, and stays so
    // Busy and idle are reported once around the whole run, not for each file.
    EXPECT_EQ(r.observer.activity_events,
              (std::vector<std::string>{"busy auto delete", "idle auto delete"}));
    EXPECT_FALSE(r.observer.IsBusy());
  }
}

}  // namespace
}  // namespace duovex
