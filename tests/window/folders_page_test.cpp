/*
 * Drives the folders page the way a user does and compares the lists with the entries expected.
 * PhotoTree supplies the window and real folders on disk; a test opens one of them in the tree and
 * clicks an add button, or fills a list directly and then sends it keys or clicks. Entry is a
 * plain copy of a path and its mark, so whole lists can be compared with == and printed when they
 * differ. The page's lists are reached by index, starting at 0.
 */
#include "window/folders_page.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "core/path_order.h"
#include "tests/window/window_fixture.h"
#include "ui/folder_check_list.h"

namespace duovex {
namespace {

// The mark defaults to false, so {"a"} in a test table means an unmarked entry. Equality covers
// both path and mark.
struct Entry {
  std::string path;
  bool checked = false;
  bool operator==(const Entry&) const = default;
};

// Copies in the model's order, so a comparison also fails when the entries are right but wrongly
// sorted.
std::vector<Entry> Entries(const FolderList& list) {
  std::vector<Entry> entries;
  for (const FolderEntry& e : list.entries()) entries.push_back({e.path, e.checked});
  return entries;
}

// Makes failure messages readable, for example "/r/Photos[x], /r/PhotosOld[ ]"; an empty list
// gives an empty string.
QString Describe(const std::vector<Entry>& entries) {
  QStringList parts;
  for (const Entry& e : entries)
    parts << QString::fromStdString(e.path) + (e.checked ? "[x]" : "[ ]");
  return parts.join(", ");
}

// A tree of real folders under the fixture's home, so the folder tree can select them.
struct PhotoTree {
  test::WindowFixture fixture;
  std::string root;  // home + "pics", no trailing separator

  PhotoTree() {
    // PhotosOld shares a prefix with Photos without lying inside it, and photos differs only in
    // case. The last two need a file system that tells case apart, or they would be one folder.
    for (const char* folder : {"pics/Photos/2004/May", "pics/PhotosOld", "pics/photos"}) {
      fixture.MakeFolder(folder);
    }
    root = (fixture.home() + "pics").toStdString();
    // The form is shown because the tests send keys and mouse clicks and use row positions, which
    // need a laid-out window.
    fixture.form().show();
  }
  // "Photos" becomes root + "/Photos", while "/" stays the root of the file system and not that of
  // the test tree.
  std::string Path(const std::string& relative) const {
    return relative == "/" ? "/" : root + "/" + relative;
  }
  FoldersPage& page() { return fixture.form().folders_page(); }
  // Goes past the tree and the buttons, so the paths need not exist on disk; "a" to "d" in later
  // tests do not. Refresh then brings the rows into step with the model.
  void Fill(FolderCheckList& list, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) list.model().Add(Path(e.path), e.checked);
    list.Refresh();
  }
};

}  // namespace

class FoldersPageTest : public QObject {
  Q_OBJECT

 private slots:
  // A marked entry covers itself and everything below it, so adding there is refused; an unmarked
  // one blocks only its own path. Covering goes by whole folder names and exact case.
  void AddButtonsFollowTheCoveringRules() {
    const struct {
      const char* name;
      std::vector<Entry> before;  // paths relative to the tree, "/" for the root
      const char* add;
      bool added;
    } cases[] = {
        {.name = "inside a marked entry",
         .before = {{"Photos", true}},
         .add = "Photos/2004",
         .added = false},
        {.name = "inside an unmarked entry",
         .before = {{"Photos", false}},
         .add = "Photos/2004",
         .added = true},
        {.name = "deep inside a marked entry",
         .before = {{"Photos", true}},
         .add = "Photos/2004/May",
         .added = false},
        {.name = "already there, marked",
         .before = {{"Photos", true}},
         .add = "Photos",
         .added = false},
        {.name = "already there, unmarked",
         .before = {{"Photos", false}},
         .add = "Photos",
         .added = false},
        {.name = "marked root covers all",
         .before = {{"/", true}},
         .add = "PhotosOld",
         .added = false},
        {.name = "same prefix, not inside",
         .before = {{"Photos", true}},
         .add = "PhotosOld",
         .added = true},
        {.name = "letter case counts",
         .before = {{"Photos", true}},
         .add = "photos",
         .added = true},
        {.name = "a parent of entries",
         .before = {{"Photos/2004", true}},
         .add = "Photos",
         .added = true},
    };
    for (const auto& c : cases) {
      // A new window and list for each case, so no entry carries over from the one before.
      PhotoTree tree;
      FolderCheckList& list = tree.page().list(0);
      tree.Fill(list, c.before);
      tree.page().OpenAt(tree.Path(c.add));
      // Confirms that the tree really reached the folder, so a mismatch further down points to the
      // list's rules and not to the selection.
      QCOMPARE(tree.page().SelectedFolder(), tree.Path(c.add));
      QTest::mouseClick(tree.fixture.Find<QPushButton>("BitBtn1"), Qt::LeftButton);

      std::vector<Entry> expected;
      for (const Entry& e : c.before) expected.push_back({tree.Path(e.path), e.checked});
      // A new entry arrives unmarked, and adding a parent removes nothing: Photos and Photos/2004
      // then stand side by side.
      if (c.added) expected.push_back({tree.Path(c.add), false});
      // The added path was appended last, but the list keeps itself sorted. For the parent case
      // this turns Photos/2004, Photos into Photos, Photos/2004.
      std::sort(expected.begin(), expected.end(),
                [](const Entry& a, const Entry& b) { return LessFolded(a.path, b.path); });
      const std::vector<Entry> actual = Entries(list.model());
      QVERIFY2(actual == expected, qPrintable(QString("%1: got %2").arg(c.name, Describe(actual))));
      QCOMPARE(list.count(), static_cast<int>(expected.size()));
    }
  }

  void EachButtonFillsItsOwnList() {
    PhotoTree tree;
    tree.page().OpenAt(tree.Path("Photos"));
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(tree.fixture.Find<QPushButton>(QString("BitBtn%1").arg(i + 1)),
                        Qt::LeftButton);
    }
    for (FolderList* list :
         {&tree.fixture.app().scanned, &tree.fixture.app().fresh, &tree.fixture.app().excluded}) {
      // One entry in each list proves the wiring: a button tied to a wrong list would leave its
      // own empty, as a repeated add is refused.
      QVERIFY(Entries(*list) == (std::vector<Entry>{{tree.Path("Photos"), false}}));
    }
    // The view shows the model, sorted, with the new entry unmarked.
    QCOMPARE(tree.page().list(1).item(0)->text(), QString::fromStdString(tree.Path("Photos")));
    QCOMPARE(tree.page().list(1).item(0)->checkState(), Qt::Unchecked);
  }

  // The fourth list, protected folders, has its own button and the same rules; its section
  // reaches Options.ini only once it has held an entry.
  void ProtectedListIsSavedOnlyOnceUsed() {
    {
      PhotoTree tree;
      // The file is read after ShutDown, in both halves of this test, so that it holds the
      // settings as saved on exit. A list that was not used must leave no section at all.
      tree.fixture.ShutDown();
      QVERIFY(!tree.fixture.SavedFile().contains("Protected Folders"));
    }
    PhotoTree tree;
    tree.page().OpenAt(tree.Path("Photos"));
    QTest::mouseClick(tree.fixture.Find<QPushButton>("ProtectButton"), Qt::LeftButton);
    // The second click repeats the same folder and must be refused, which is why one entry and
    // Count=1 are expected.
    QTest::mouseClick(tree.fixture.Find<QPushButton>("ProtectButton"), Qt::LeftButton);
    QVERIFY(Entries(tree.fixture.app().protected_folders) ==
            (std::vector<Entry>{{tree.Path("Photos"), false}}));
    QVERIFY(Entries(tree.fixture.app().scanned).empty());
    QCOMPARE(tree.page().list(3).objectName(), QString("CheckListBox4"));
    tree.fixture.ShutDown();
    // The numbered keys start at 1, and the unmarked state is written as 0.
    QVERIFY2(tree.fixture.SavedFile().contains(QString::fromStdString(
                 "[Protected Folders]\nCount=1\nDir1=" + tree.Path("Photos") + "\nChecked1=0\n")),
             qPrintable(tree.fixture.SavedFile()));
  }

  void MouseReleaseOverAMarkedEntryDropsItsNestedEntries() {
    PhotoTree tree;
    FolderCheckList& scanned = tree.page().list(0);
    FolderCheckList& fresh = tree.page().list(1);
    // Photos is still unmarked, so the entries nested in it can stand beside it for now.
    tree.Fill(scanned, {{"Photos"}, {"Photos/2004"}, {"Photos/2004/May"}, {"PhotosOld"}});
    // Photos in the first list would cover this entry too; it has to survive, because the clean-up
    // stays within one list.
    tree.Fill(fresh, {{"Photos/2004"}});
    // Lets pending layout work finish, so the row positions used for the clicks are current.
    QCoreApplication::processEvents();

    // Marking with the space bar removes nothing yet.
    scanned.setFocus();
    scanned.setCurrentRow(0);
    QTest::keyClick(&scanned, Qt::Key_Space);
    QVERIFY(scanned.model().at(0).checked);
    // Photos is now marked and covers two of the entries, yet all four remain: the clean-up waits
    // for a mouse release.
    QCOMPARE(scanned.model().Count(), 4);

    // Releasing below the last entry does nothing either.
    QTest::mouseClick(scanned.viewport(), Qt::LeftButton, {},
                      QPoint(5, scanned.viewport()->height() - 2));
    QCOMPARE(scanned.model().Count(), 4);

    // A release over the marked entry drops what it covers, in this list only.
    QTest::mouseClick(scanned.viewport(), Qt::LeftButton, {},
                      scanned.visualItemRect(scanned.item(0)).center());
    // The two nested entries go. PhotosOld stays because it only shares a prefix, and the click in
    // the middle of the row leaves the mark on Photos set.
    QVERIFY(Entries(scanned.model()) ==
            (std::vector<Entry>{{tree.Path("Photos"), true}, {tree.Path("PhotosOld"), false}}));
    QCOMPARE(scanned.count(), 2);
    QCOMPARE(fresh.model().Count(), 1);
  }

  void DeleteKeyWalksForwardThenBackward() {
    PhotoTree tree;
    FolderCheckList& list = tree.page().list(2);
    tree.Fill(list, {{"a"}, {"b"}, {"c"}, {"d"}});
    list.setFocus();
    list.setCurrentRow(1);
    const struct {
      std::vector<const char*> left;
      int selected;
    } after_each_press[] = {
        {.left = {"a", "c", "d"}, .selected = 1},
        {.left = {"a", "d"}, .selected = 1},
        {.left = {"a"}, .selected = 0},
        {.left = {}, .selected = -1},
        {.left = {}, .selected = -1},  // nothing selected: nothing happens
    };
    // Deleting b at row 1 selects c, which moves up to row 1, and then d in the same way. Deleting
    // d, by then the last row, falls back to a at row 0; after a goes, nothing is left to select
    // and the index is -1.
    for (const auto& step : after_each_press) {
      QTest::keyClick(&list, Qt::Key_Delete);
      std::vector<Entry> expected;
      for (const char* path : step.left) expected.push_back({tree.Path(path), false});
      QVERIFY2(Entries(list.model()) == expected, qPrintable(Describe(Entries(list.model()))));
      // The model and the widget each report a selection, so both are checked after every press.
      QCOMPARE(list.model().selected(), step.selected);
      QCOMPARE(list.currentRow(), step.selected);
    }
  }

  void DriveChooserListsFoldersAndSwitchesTheTree() {
    PhotoTree tree;
    auto* drives = tree.fixture.Find<QComboBox>("DriveComboBox1");
    QVERIFY(drives->findText("/") >= 0);
    for (int i = 0; i < drives->count(); ++i) {
      // Each item is used as a path to open, so it has to be an existing directory.
      QVERIFY2(QFileInfo(drives->itemText(i)).isDir(), qPrintable(drives->itemText(i)));
    }
    // The tree opens on the drive that holds the folder; its top item is that drive's root.
    tree.page().OpenAt(tree.Path("Photos"));
    // Which drive holds the temporary home depends on the machine, so the test requires only that
    // the folder's path starts with it.
    const QString drive = drives->currentText();
    QVERIFY(QString::fromStdString(tree.Path("Photos")).startsWith(drive));
    // One switch to another drive is enough, and it must select that drive's own root. With a
    // single drive there is nothing to switch to.
    for (int i = 0; i < drives->count(); ++i) {
      if (drives->itemText(i) == drive) continue;
      drives->setCurrentIndex(i);
      QCOMPARE(QString::fromStdString(tree.page().SelectedFolder()), drives->itemText(i));
      break;
    }
  }

  void OtherKeysAreLeftToTheList() {
    PhotoTree tree;
    FolderCheckList& list = tree.page().list(0);
    tree.Fill(list, {{"a"}, {"b"}});
    list.setFocus();
    list.setCurrentRow(0);
    // The list's key handling must pass Down on to the widget, and the model's selection has to
    // follow from row 0 to row 1 with nothing deleted.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.model().Count(), 2);
    QCOMPARE(list.model().selected(), 1);
  }
};

// qExec runs the private slots as test functions and returns 0 when they all pass.
int RunFoldersPageTest(int argc, char** argv) {
  FoldersPageTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "folders_page_test.moc"
