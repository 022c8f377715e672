/*
 * Checks undoing removals on real files in a temporary folder. Each test writes pictures, removes
 * them through RemovalAction, then calls UndoRemovals or reads the journal back. Removal and undo
 * are joined only by the journal and by the folders on disk, so a test can change either one in
 * between, as the renamed, overwritten and damaged cases do. The expected lines hold full paths,
 * and their order is part of what is checked.
 */
#include "removal/undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "removal/removal.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Pictures in Pics/, a garbage folder, a journal and a home trash, all in one temporary folder.
struct Home {
  // Members are built in the order they are declared: folder has to come before pics, whose
  // initialiser calls MakeFolder on it, and observer before status, which is built from it.
  test::TempFolder folder;
  RecordingObserver observer;
  Status status{observer};
  Settings settings;
  RemovalSetup setup;
  std::string pics = folder.MakeFolder("Pics") + "/";

  Home() {
    settings.AllowGarbage = true;
    settings.Garbage = folder.MakeFolder("Garbage");
    // folder.path() already ends with a slash, so names are appended directly, while the result of
    // MakeFolder does not, which is why pics adds one.
    setup.journal_path = folder.path() + kRemovalJournalName;
    setup.trash = {.data_home = folder.path() + "data", .uid = ::getuid()};
  }
  // The content of a picture is its own name. So a.jpg and b.jpg have the same size, 5 bytes, but
  // different bytes, and Back can tell which file returned.
  std::string Picture(const std::string& name) { return folder.Write("Pics/" + name, name); }
  // One removal action over the given files; every removal must succeed.
  void Remove(const std::vector<std::string>& names) {
    // One object serves all the names, which puts them under one action number; a second call of
    // Remove starts the next action. A failed ASSERT_EQ leaves only this helper, and the calling
    // test runs on.
    RemovalAction action(status, settings, setup);
    for (const std::string& name : names) {
      ASSERT_EQ(action.Remove(pics + name), std::nullopt) << name;
    }
  }
  // Without all, a call takes back the latest action not yet undone; with it, every action that
  // remains.
  UndoOutcome Undo(bool all = false) { return UndoRemovals(setup.journal_path, all); }
  bool Back(const std::string& name) { return test::ReadFile(pics + name) == name; }
};

// Uses stat to get whole seconds and nanoseconds as separate fields. The callers pass a file that
// exists.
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
    // Taken before the removal, since the restored file must carry this time and not that of the
    // move or the undo.
    const std::timespec before = ModificationTime(home.pics + "a.jpg");
    home.Remove({"a.jpg", "b.jpg"});
    home.Remove({"c.jpg"});
    EXPECT_FALSE(fs::exists(home.pics + "a.jpg"));

    UndoOutcome outcome = home.Undo();
    // Actions are numbered from 1, so c.jpg, removed by the second Remove, belongs to action 2.
    EXPECT_EQ(outcome.actions, std::vector<std::int64_t>{2});
    EXPECT_EQ(outcome.lines, std::vector<std::string>{"Restored " + home.pics + "c.jpg"});
    EXPECT_TRUE(home.Back("c.jpg"));
    EXPECT_FALSE(fs::exists(home.pics + "a.jpg"));

    outcome = home.Undo();
    EXPECT_EQ(outcome.actions, std::vector<std::int64_t>{1});
    EXPECT_EQ(outcome.restored, 2);
    // Within an action the files return in the reverse order of their removal: b.jpg before a.jpg.
    EXPECT_EQ(outcome.Text(), "Restored " + home.pics + "b.jpg\nRestored " + home.pics +
                                  "a.jpg\n2 files restored.\n");
    EXPECT_TRUE(home.Back("a.jpg"));
    EXPECT_TRUE(home.Back("b.jpg"));
    // Back with its own times, so the database knows it again as it was.
    const std::timespec after = ModificationTime(home.pics + "a.jpg");
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);

    // Both actions are spent now. An undo with nothing left must give the same answer when
    // repeated, so it is called twice.
    EXPECT_TRUE(home.Undo().actions.empty());
    EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");
    if (trash) {
      // The trash keeps no information file for a file that has left it.
      EXPECT_TRUE(fs::is_empty(home.setup.trash.data_home + "/Trash/info")) << trash;
      EXPECT_TRUE(fs::is_empty(home.setup.trash.data_home + "/Trash/files")) << trash;
    } else {
      // An empty folder shows that the files were moved back and not copied.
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
    // The failing file does not change the order: b.jpg, removed last, still has the first line.
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"Restored " + home.pics + "b.jpg", a_line}))
        << c.name;
    EXPECT_EQ(outcome.failed, c.deleted ? 1 : 0) << c.name;
    EXPECT_TRUE(home.Back("b.jpg")) << c.name;
    EXPECT_EQ(home.Back("a.jpg"), !c.deleted) << c.name;
    // With b.jpg restored and a.jpg deleted, this is the one 5-byte file left in the garbage
    // folder, so a search by size alone would bring it back as a.jpg.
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
  // With AllowGarbage off the file is erased, but its removal is still in the journal, which lets
  // the undo report it by name.
  home.settings.AllowGarbage = false;
  home.Remove({"gone.jpg"});
  home.Picture("taken.jpg");  // a new file under the old name
  // Occupies the first substitute name as well, so the restore has to go on to taken_1.jpg.
  home.folder.Write("Pics/taken_0.jpg", "also taken");
  // Both "changed.jpg" and "other bytes" are 11 bytes long, so the size agrees and only the
  // content shows that this is another file.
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
  // Cuts out the last line: the search starts before the final newline, finds the one that ends
  // the line above, and the text after it is the summary.
  EXPECT_EQ(outcome.Text().substr(outcome.Text().rfind('\n', outcome.Text().size() - 2) + 1),
            "1 file restored, 1 not restored.\n");
}

TEST(Undo, ADamagedJournalLineCostsOnlyItsFile) {
  Home home;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
  home.Remove({"a.jpg", "b.jpg", "c.jpg"});
  std::string text = test::ReadFile(home.setup.journal_path);
  const std::size_t second_line = text.find('\n') + 1;
  text[second_line + 3] = '#';  // inside b.jpg's line
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the undo reads the journal.
  std::ofstream(home.setup.journal_path, std::ios::binary | std::ios::trunc) << text;

  const UndoOutcome outcome = home.Undo();
  EXPECT_EQ(outcome.restored, 2);
  ASSERT_EQ(outcome.warnings.size(), 1u);
  EXPECT_NE(outcome.warnings[0].find("damaged line 2"), std::string::npos);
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
  // The size of b.jpg is the length of its name, 5. The file of the first removal is just as long,
  // so the differing hashes come from the content.
  EXPECT_EQ(journal.removals[1].size, 5);
  EXPECT_EQ(journal.removals[1].hash.size(), 32u);
  EXPECT_NE(journal.removals[0].hash, journal.removals[1].hash);

  // Without a journal path nothing is written: the removal is what it always was.
  Home plain;
  // The constructor has set a path, and Remove passes setup on when it is called, so clearing it
  // here is early enough.
  plain.setup.journal_path.clear();
  plain.Picture("a.jpg");
  plain.Remove({"a.jpg"});
  EXPECT_FALSE(fs::exists(plain.folder.path() + kRemovalJournalName));
  EXPECT_TRUE(fs::exists(plain.settings.Garbage + "/a.jpg"));
}

}  // namespace
}  // namespace duovex
