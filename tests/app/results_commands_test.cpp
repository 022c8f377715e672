/*
 * Presses the results buttons and checks them through a recording toolkit that stands in for the
 * window. Answers for the open, save and confirm dialogs are queued before a click, and the click
 * takes them in order. Unlike plain operations that throw, these handlers catch failures and
 * report them as toolkit errors. The tests then compare the sets, the database, the list, the
 * captions and the recorded locking of the controls. A load must unlock the controls whether it
 * succeeds or fails.
 */
#include "app/results_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/recording_toolkit.h"
#include "results/results_file.h"
#include "tests/results/results_fixtures.h"
#include "tests/app/started_application.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

struct Fixture : test::StartedApplication {

  // Files x0.jpg (small) and x1.jpg (large) with the pair (x1, x0): already best first.
  WorkingSets TwoFiles() const {
    // The pair refers to files by index: 1 is x1.jpg, the better one, and 0 is x0.jpg.
    return test::MakeSets(
        {{.path = home.path() + "pics/x0.jpg", .record = test::MakeRecord(100, 100, 2000, 1)},
         {.path = home.path() + "pics/x1.jpg", .record = test::MakeRecord(480, 640, 90000, 2)}},
        {{1, 0}});
  }
  // Loads TwoFiles() from a results file, with both picture files on disk.
  void LoadTwoExistingFiles() {
    WriteResults("list.RSL", TwoFiles());
    home.Write("pics/x0.jpg", "x0");
    home.Write("pics/x1.jpg", "x1");
    // The answer has to be queued before the click, because the handler gets its file name from
    // the open dialog.
    toolkit.open_answers = {home.path() + "list.RSL"};
    BitBtn8Click(app);
  }
  std::string WriteResults(const std::string& name, const WorkingSets& sets) const {
    return home.Write(name, FormatResultsFile(sets));
  }
};

// The button is disabled first and enabled last, with the three tabs switched in between.
// Comparing the full sequence catches a control that was left disabled as well as one unlocked too
// early.
const std::vector<std::string> kLockThenUnlock = {"BitBtn9=0",   "TabSheet1=0", "TabSheet6=0",
                                                  "TabSheet4=0", "TabSheet1=1", "TabSheet6=1",
                                                  "TabSheet4=1", "BitBtn9=1"};

TEST(SaveResults, WritesTheSetsUnderTheForcedExtension) {
  Fixture f;
  f.app.sets = f.TwoFiles();
  // The save button looks at the visible list and not at the sets, so a row is needed before it
  // will do anything.
  f.toolkit.ListAdd("x1.jpg and x0.jpg");
  // Both answers lead to the same file: list.txt has its extension replaced, and list.RSL stays as
  // it is. The second click therefore overwrites the first result.
  f.toolkit.save_answers = {f.home.path() + "list.txt", f.home.path() + "list.RSL"};
  BitBtn7Click(f.app);
  const std::string first = test::ReadFile(f.home.path() + "list.RSL");
  EXPECT_EQ(first, FormatResultsFile(f.app.sets));
  EXPECT_FALSE(fs::exists(f.home.path() + "list.txt"));
  BitBtn7Click(f.app);
  EXPECT_EQ(test::ReadFile(f.home.path() + "list.RSL"), first);
  EXPECT_TRUE(f.toolkit.errors.empty());
}

TEST(SaveResults, EmptyListOrCancelDoesNothingAndAFailureIsReported) {
  Fixture f;
  f.app.sets = f.TwoFiles();
  f.toolkit.save_answers = {f.home.path() + "list.RSL"};
  BitBtn7Click(f.app);  // the result list is empty: not even the dialog
  // The queued answer is still there, which shows that the dialog was never opened.
  EXPECT_EQ(f.toolkit.save_answers.size(), 1u);

  f.toolkit.ListAdd("x1.jpg and x0.jpg");
  // The first answer is a cancel. The second has no extension and lies in a folder that does not
  // exist; the error must name the path with .RSL added.
  f.toolkit.save_answers = {std::nullopt, f.home.path() + "no/such/folder/list"};
  BitBtn7Click(f.app);
  EXPECT_FALSE(fs::exists(f.home.path() + "list.RSL"));
  BitBtn7Click(f.app);
  ASSERT_EQ(f.toolkit.errors.size(), 1u);
  EXPECT_NE(f.toolkit.errors[0].find("no/such/folder/list.RSL"), std::string::npos);
}

TEST(LoadResults, RebuildsTheSetsUnderTheLockAndRunsTheResultsPhase) {
  Fixture f;
  WorkingSets saved = f.TwoFiles();
  saved.pairs = {{0, 1}};  // worse file first: the results phase turns it round
  f.WriteResults("list.RSL", saved);
  // The extension is forced when opening too, so this answer leads to the list.RSL written above.
  f.toolkit.open_answers = {f.home.path() + "list.txt"};
  std::vector<int> pages_during_load;
  // Notes the visible page whenever the load lets messages through, to show that it stays on the
  // process page until the end.
  f.toolkit.on_process_messages = [&] { pages_during_load.push_back(f.toolkit.active_page); };
  BitBtn8Click(f.app);

  EXPECT_TRUE(f.toolkit.errors.empty());
  ASSERT_EQ(f.app.sets.files.size(), 2u);
  EXPECT_EQ(f.app.sets.files[0].path, saved.files[0].path);
  // Saved as {0, 1} and swapped by rating, so the better x1.jpg now leads in the pair, the list
  // row and the caption.
  EXPECT_EQ(f.app.sets.pairs, (std::vector<PairEntry>{{1, 0}}));
  EXPECT_EQ(f.toolkit.list_lines, (std::vector<std::string>{"x1.jpg and x0.jpg"}));
  EXPECT_EQ(f.toolkit.Text(Control::GroupBox5), "Best File: x1.jpg");
  EXPECT_GT(f.app.sets.files[1].Rating(), f.app.sets.files[0].Rating());

  // Records new to the database carry the file's numbers and are marked as not cut.
  ASSERT_EQ(f.app.database.index().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.app.database.index()[i].FilePath, saved.files[i].path);
    // A comparison of pointers: the sets must refer to the very record the database holds, not to
    // an equal copy.
    EXPECT_EQ(f.app.database.records()[i], f.app.sets.fingerprints[i]);
    const FingerprintRecord& stored = *f.app.sets.fingerprints[i];
    EXPECT_EQ(stored.Cells, saved.fingerprints[i]->Cells);
    EXPECT_EQ(stored.FileSize, saved.fingerprints[i]->FileSize);
    EXPECT_NE(stored.CropState, kCropStateDone);
    EXPECT_EQ(stored.CropBottom, 1.0f);
  }

  EXPECT_EQ(f.toolkit.enable_events, kLockThenUnlock);
  // Guards the loop below, which would pass with no samples at all.
  EXPECT_FALSE(pages_during_load.empty());
  for (int page : pages_during_load) EXPECT_EQ(page, kProcessPage);
  EXPECT_EQ(f.toolkit.active_page, kResultsPage);
  // The log shows only the results phase, but all four gauges must end full.
  for (Control gauge : {Control::Gauge1, Control::Gauge2, Control::Gauge3, Control::Gauge4}) {
    EXPECT_EQ(f.toolkit.gauges[gauge].progress, 100) << ControlName(gauge);
  }
  EXPECT_EQ(f.toolkit.log, "T: Preparing Results Started\r\nT: Preparing Results Completed\r\n");
}

TEST(LoadResults, LoadThenSaveWritesTheSameFile) {
  Fixture f;
  const std::string original = test::ReadFile(f.WriteResults("list.RSL", f.TwoFiles()));
  f.toolkit.open_answers = {f.home.path() + "list.RSL"};
  f.toolkit.save_answers = {f.home.path() + "again.RSL"};
  // The load has to come first: it fills the visible list, without which the save button does
  // nothing.
  BitBtn8Click(f.app);
  BitBtn7Click(f.app);
  EXPECT_EQ(test::ReadFile(f.home.path() + "again.RSL"), original);
}

TEST(LoadResults, PathsTheDatabaseKnowsKeepTheirStoredRecords) {
  Fixture f;
  const WorkingSets saved = f.TwoFiles();
  const FingerprintRecord known = test::MakeRecord(33, 44, 5555, 9);
  f.app.database.AddToDatabase(saved.files[0].path, known);
  f.app.database.set_last_sorted(0);  // sorted in, so the lookup finds it
  f.WriteResults("list.RSL", saved);
  f.toolkit.open_answers = {f.home.path() + "list.RSL"};
  BitBtn8Click(f.app);
  ASSERT_EQ(f.app.sets.fingerprints.size(), 2u);
  // The stored height of 33 is kept over the 100 in the results file.
  EXPECT_EQ(f.app.sets.fingerprints[0]->Height, 33);
  EXPECT_EQ(f.app.sets.fingerprints[0]->Cells, known.Cells);
  // Width comes first in the label, so height 33 and width 44 read "44x33".
  EXPECT_EQ(f.toolkit.Text(Control::Label25), "44x33");
}

TEST(LoadResults, DamagedFileLoadsNothingAndUnlocks) {
  Fixture f;
  // A previous load that the damaged one replaces.
  f.WriteResults("good.RSL", f.TwoFiles());
  f.toolkit.open_answers = {f.home.path() + "good.RSL"};
  BitBtn8Click(f.app);
  ASSERT_EQ(f.app.sets.pairs.size(), 1u);
  // Taken after the good load, so that a rise in the count would betray records added by a damaged
  // file.
  const std::size_t records_before = f.app.database.records().size();

  const std::string valid = FormatResultsFile(f.TwoFiles());
  // Only indexes 0 and 1 exist, so the 7 is refused on reading. Both paths are new to the
  // database, which makes an early insertion visible.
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
      {.name = "pair index", .bytes = FormatResultsFile(other),
       .message = "line 4: List index out of bounds (7)"},
      {.name = "cut short", .bytes = valid.substr(0, valid.size() / 2),
       .message = "line 2: File too short for 2 files and 1 pairs"},
      {.name = "not a number", .bytes = "2 x\r\n", .message = "line 1: Invalid numeric input"},
  };
  for (const Case& c : cases) {
    // Each case has to prove its own error and its own lock and unlock, so what earlier loads
    // recorded is dropped.
    f.toolkit.errors.clear();
    f.toolkit.enable_events.clear();
    f.home.Write("bad.RSL", c.bytes);
    f.toolkit.open_answers = {f.home.path() + "bad.RSL"};
    BitBtn8Click(f.app);

    // Fatal, because the next check reads the first error.
    ASSERT_EQ(f.toolkit.errors.size(), 1u) << c.name;
    EXPECT_EQ(f.toolkit.errors[0], "Results file " + f.home.path() + "bad.RSL, " + c.message)
        << c.name;
    EXPECT_EQ(f.app.database.records().size(), records_before) << c.name;
    EXPECT_TRUE(f.app.sets.files.empty()) << c.name;
    EXPECT_TRUE(f.app.sets.fingerprints.empty()) << c.name;
    EXPECT_TRUE(f.app.sets.pairs.empty()) << c.name;
    EXPECT_EQ(f.toolkit.ListCount(), 0) << c.name;
    // The text of an empty viewer; the caption of the earlier good load must not remain.
    EXPECT_EQ(f.toolkit.Text(Control::GroupBox5), "Best File: File1") << c.name;
    EXPECT_EQ(f.toolkit.enable_events, kLockThenUnlock) << c.name;
    // A failed load stays on the process page, whereas a successful one moves on to the results.
    EXPECT_EQ(f.toolkit.active_page, kProcessPage) << c.name;
  }
}

TEST(LoadResults, CancelOrMissingFileChangesNothing) {
  Fixture f;
  f.app.sets = f.TwoFiles();
  f.home.Write("list.txt", FormatResultsFile(f.TwoFiles()));  // only the .RSL name counts
  f.home.MakeFolder("folder.RSL");
  // Three ways to have nothing to load: a cancel, a name that becomes list.RSL and does not exist,
  // and a folder that bears a valid name.
  f.toolkit.open_answers = {std::nullopt, f.home.path() + "list.txt",
                            f.home.path() + "folder.RSL"};
  for (int i = 0; i < 3; ++i) BitBtn8Click(f.app);
  // All three answers were used, so each click did open the dialog. The empty list of enable
  // events below shows that none of them got as far as locking.
  EXPECT_TRUE(f.toolkit.open_answers.empty());
  EXPECT_EQ(f.app.sets.files.size(), 2u);
  EXPECT_TRUE(f.toolkit.enable_events.empty());
  EXPECT_TRUE(f.toolkit.errors.empty());
}

TEST(DeleteCommands, WorkOnTheLoadedPairsAndReportErrors) {
  Fixture f;
  f.LoadTwoExistingFiles();

  BitBtn6Click(f.app);  // the second (worse) file goes to the garbage folder
  EXPECT_FALSE(fs::exists(f.home.path() + "pics/x0.jpg"));
  // The contents identify the moved file as the original x0.jpg.
  EXPECT_EQ(test::ReadFile(f.app.settings.Garbage + "/x0.jpg"), "x0");
  EXPECT_TRUE(f.app.sets.pairs.empty());
  EXPECT_EQ(f.toolkit.ListCount(), 0);

  // A result list out of step with the pair list is reported, not thrown.
  f.toolkit.ListAdd("stray row");
  // Row 0 can be selected in the list, but the pair list is empty, so even index 0 is out of
  // bounds.
  f.toolkit.ListSelect(0);
  BitBtn5Click(f.app);
  EXPECT_EQ(f.toolkit.errors, (std::vector<std::string>{"List index out of bounds (0)"}));
}

TEST(DeleteCommands, AutoDeleteAsksFirst) {
  Fixture f;
  f.LoadTwoExistingFiles();
  // The first click is declined and must leave the pair in place; the second is confirmed and
  // deletes the worse file.
  f.toolkit.confirm_answers = {false, true};
  BitBtn11Click(f.app);
  EXPECT_EQ(f.app.sets.pairs.size(), 1u);
  BitBtn11Click(f.app);
  EXPECT_TRUE(f.app.sets.pairs.empty());
  EXPECT_TRUE(fs::exists(f.home.path() + "pics/x1.jpg"));
  EXPECT_FALSE(fs::exists(f.home.path() + "pics/x0.jpg"));
}

}  // namespace
}  // namespace duovex
