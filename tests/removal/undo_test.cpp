#include "removal/undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "removal/removal.h"
#include "tests/removal/removal_home.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

using Home = test::RemovalHome;

std::timespec ModificationTime(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mtim;
}

TEST(Undo, EachUndoRestoresTheActionBeforeTheLastOne) {
  for (const bool trash : {false, true}) {
    Home home;
    home.settings.UseSystemTrash = trash;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
    const std::timespec before = ModificationTime(home.pics + "a.jpg");
    home.Remove({"a.jpg", "b.jpg"});
    home.Remove({"c.jpg"});
    EXPECT_FALSE(fs::exists(home.pics + "a.jpg"));

    UndoOutcome outcome = home.Undo();
    EXPECT_EQ(outcome.actions, std::vector<std::int64_t>{2});
    EXPECT_EQ(outcome.lines, std::vector<std::string>{"Restored " + home.pics + "c.jpg"});
    EXPECT_TRUE(home.Back("c.jpg"));
    EXPECT_FALSE(fs::exists(home.pics + "a.jpg"));

    outcome = home.Undo();
    EXPECT_EQ(outcome.actions, std::vector<std::int64_t>{1});
    EXPECT_EQ(outcome.restored, 2);
    EXPECT_EQ(outcome.Text(), "Restored " + home.pics + "b.jpg\nRestored " + home.pics +
                                  "a.jpg\n2 files restored.\n");
    EXPECT_TRUE(home.Back("a.jpg"));
    EXPECT_TRUE(home.Back("b.jpg"));
    // Back with its own times, so the database knows it again as it was.
    const std::timespec after = ModificationTime(home.pics + "a.jpg");
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);

    EXPECT_TRUE(home.Undo().actions.empty());
    EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");
    if (trash) {
      // The trash keeps no information file for a file that has left it.
      EXPECT_TRUE(fs::is_empty(home.setup.trash.data_home + "/Trash/info")) << trash;
      EXPECT_TRUE(fs::is_empty(home.setup.trash.data_home + "/Trash/files")) << trash;
    } else {
      EXPECT_TRUE(fs::is_empty(home.settings.Garbage));
    }
  }
}

TEST(Undo, AllRestoresEveryActionNewestFirst) {
  Home home;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
  home.Remove({"a.jpg"});
  home.Remove({"b.jpg"});
  home.Remove({"c.jpg"});
  const UndoOutcome outcome = home.Undo(true);
  EXPECT_EQ(outcome.actions, (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(outcome.restored, 3);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_TRUE(home.Back(name)) << name;
}

// A garbage file renamed where it lies is found by its bytes; one deleted meanwhile is
// reported, the others of its action still come back, and the next undo goes on to the action
// before instead of failing on it again.
TEST(Undo, AFileRenamedOrGoneFromTheGarbage) {
  struct Case {
    const char* name;
    bool deleted;  // else renamed
  };
  for (const Case c :
       {Case{.name = "renamed", .deleted = false}, Case{.name = "deleted", .deleted = true}}) {
    Home home;
    for (const char* name : {"old.jpg", "a.jpg", "b.jpg"}) home.Picture(name);
    // A file of a.jpg's size with other bytes must not pass for it.
    home.folder.Write("Garbage/same size.jpg", "x.jpg");
    home.Remove({"old.jpg"});
    home.Remove({"a.jpg", "b.jpg"});
    const std::string garbage = home.settings.Garbage + "/";
    if (c.deleted) {
      fs::remove(garbage + "a.jpg");
    } else {
      fs::rename(garbage + "a.jpg", garbage + "renamed.jpg");
    }

    UndoOutcome outcome = home.Undo();
    EXPECT_EQ(outcome.actions, std::vector<std::int64_t>{2}) << c.name;
    const std::string a_line =
        c.deleted
            ? home.pics + "a.jpg cannot be restored: " + garbage + "a.jpg is no longer there."
            : "Restored " + home.pics + "a.jpg (found renamed as " + garbage + "renamed.jpg).";
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"Restored " + home.pics + "b.jpg", a_line}))
        << c.name;
    EXPECT_EQ(outcome.failed, c.deleted ? 1 : 0) << c.name;
    EXPECT_TRUE(home.Back("b.jpg")) << c.name;
    EXPECT_EQ(home.Back("a.jpg"), !c.deleted) << c.name;
    EXPECT_EQ(test::ReadFile(garbage + "same size.jpg"), "x.jpg") << c.name;

    outcome = home.Undo();
    EXPECT_EQ(outcome.actions, std::vector<std::int64_t>{1}) << c.name;
    EXPECT_TRUE(home.Back("old.jpg")) << c.name;
  }
}

TEST(Undo, NeverReplacesAFileAndNeverRestoresOtherBytes) {
  Home home;
  for (const char* name : {"taken.jpg", "changed.jpg", "gone.jpg"}) home.Picture(name);
  home.settings.AllowGarbage = true;
  home.Remove({"taken.jpg", "changed.jpg"});
  home.settings.AllowGarbage = false;
  home.Remove({"gone.jpg"});
  home.Picture("taken.jpg");  // a new file under the old name
  home.folder.Write("Pics/taken_0.jpg", "also taken");
  home.folder.Write("Garbage/changed.jpg", "other bytes");

  EXPECT_EQ(home.Undo().lines,
            std::vector<std::string>{home.pics + "gone.jpg was erased and cannot be restored."});
  const UndoOutcome outcome = home.Undo();
  EXPECT_EQ(
      outcome.lines,
      (std::vector<std::string>{
          home.pics + "changed.jpg is not restored: " + home.settings.Garbage +
              "/changed.jpg no longer holds the removed file's bytes; it is left where it is.",
          "Restored " + home.pics + "taken.jpg as " + home.pics + "taken_1.jpg, because " +
              home.pics + "taken.jpg is taken."}));
  EXPECT_EQ(test::ReadFile(home.pics + "taken_1.jpg"), "taken.jpg");
  EXPECT_EQ(test::ReadFile(home.pics + "taken_0.jpg"), "also taken");
  EXPECT_EQ(test::ReadFile(home.settings.Garbage + "/changed.jpg"), "other bytes");
  EXPECT_EQ(outcome.Text().substr(outcome.Text().rfind('\n', outcome.Text().size() - 2) + 1),
            "1 file restored, 1 not restored.\n");
}

TEST(Undo, ADamagedJournalLineCostsOnlyItsFile) {
  Home home;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
  home.Remove({"a.jpg", "b.jpg", "c.jpg"});
  std::string text = test::ReadFile(home.setup.journal_path);
  // Both of b.jpg's lines (its pending line would otherwise still lead to it): lines 3 and 4.
  for (std::size_t at = text.find("b.jpg"); at != std::string::npos; at = text.find("b.jpg", at)) {
    text[text.rfind('\n', at) + 3] = '#';
    at = text.find('\n', at);
  }
  std::ofstream(home.setup.journal_path, std::ios::binary | std::ios::trunc) << text;

  const UndoOutcome outcome = home.Undo();
  EXPECT_EQ(outcome.restored, 2);
  ASSERT_EQ(outcome.warnings.size(), 2u);
  EXPECT_NE(outcome.warnings[0].find("damaged line 3"), std::string::npos);
  EXPECT_NE(outcome.warnings[1].find("damaged line 4"), std::string::npos);
  EXPECT_TRUE(home.Back("a.jpg"));
  EXPECT_TRUE(home.Back("c.jpg"));
  EXPECT_FALSE(fs::exists(home.pics + "b.jpg"));
}

TEST(RemovalAction, WritesOneJournalLinePerFileWithTheSharedActionNumber) {
  Home home;
  for (const char* name : {"a.jpg", "b.jpg"}) home.Picture(name);
  home.Remove({"a.jpg"});
  home.Remove({"b.jpg"});
  const JournalContent journal = ReadRemovalJournal(home.setup.journal_path);
  ASSERT_EQ(journal.removals.size(), 2u);
  EXPECT_EQ(journal.removals[1].action, 2);
  EXPECT_EQ(journal.removals[1].original, home.pics + "b.jpg");
  EXPECT_EQ(journal.removals[1].destination, home.settings.Garbage + "/b.jpg");
  EXPECT_EQ(journal.removals[1].size, 5);
  EXPECT_EQ(journal.removals[1].hash.size(), 32u);
  EXPECT_NE(journal.removals[0].hash, journal.removals[1].hash);

  // Without a journal path nothing is written: the removal is what it always was.
  Home plain;
  plain.setup.journal_path.clear();
  plain.Picture("a.jpg");
  plain.Remove({"a.jpg"});
  EXPECT_FALSE(fs::exists(plain.folder.path() + kRemovalJournalName));
  EXPECT_TRUE(fs::exists(plain.settings.Garbage + "/a.jpg"));
}

}  // namespace
}  // namespace duovex
