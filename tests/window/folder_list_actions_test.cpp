// The folder lists' context menu and the folders dropped from a file manager: both go through
// the lists' editing rules.

#include "window/folder_list_actions.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <memory>

#include "tests/window/window_fixture.h"
#include "ui/folder_check_list.h"
#include "window/folders_page.h"

namespace duovex {
namespace {

// Keeps the model's order, so comparing the result checks the sorting as well as the contents.
QStringList Paths(const FolderList& list) {
  QStringList paths;
  for (const FolderEntry& e : list.entries()) paths << QString::fromStdString(e.path);
  return paths;
}

// The actions object is looked up as a child of the list; the result is null if there is none, so
// callers check it first.
FolderListActions* ActionsOf(FolderCheckList& list) { return list.findChild<FolderListActions*>(); }

// Drag enter, then drop, on the list as a file manager would; returns whether the drop was
// accepted.
bool Drop(FolderCheckList& list, const QList<QUrl>& urls) {
  // Both events hold only a pointer to this data, so it has to outlive them.
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = list.viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Item views take drag events on their viewport. sendEvent delivers at once, so the accepted
  // flag can be read on the next line.
  QApplication::sendEvent(list.viewport(), &enter);
  // Qt sends no drop to a widget that refused the drag, so the simulation stops here as well.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &drop);
  return drop.isAccepted();
}

}  // namespace

// Works on the form of a WindowFixture: drops and menu actions go in through the widgets, and the
// outcome is read both from the model and from the rows on screen, which must agree.
class FolderListActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void DroppedFoldersAreAddedAndFilesRefused() {
    test::WindowFixture fixture;
    // home() ends with a separator, so the paths below are formed by plain concatenation.
    const QString home = fixture.home();
    const QString a = fixture.MakeFolder("drop/a");
    const QString b = fixture.MakeFolder("drop/b");
    // The file really exists, so it is refused for not being a folder and not for being missing.
    const QString file = fixture.WriteFile("drop/picture.jpg", "not a folder");
    FolderCheckList& fresh = fixture.form().folders_page().list(1);

    const struct {
      const char* name;
      QList<QUrl> urls;
      bool accepted;
      QStringList after;
    } cases[] = {
        {.name = "a file alone",
         .urls = {QUrl::fromLocalFile(file)},
         .accepted = false,
         .after = {}},
        {.name = "a remote address",
         .urls = {QUrl("https://example.org/pics/")},
         .accepted = false,
         .after = {}},
        {.name = "two folders and a file",
         .urls = {QUrl::fromLocalFile(b + "/"), QUrl::fromLocalFile(file), QUrl::fromLocalFile(a)},
         .accepted = true,
         .after = {home + "drop/a", home + "drop/b"}},
        {.name = "a folder already listed",
         .urls = {QUrl::fromLocalFile(a)},
         .accepted = true,
         .after = {home + "drop/a", home + "drop/b"}},
    };
    // The cases share one list and depend on their order: the last one needs the two folders added
    // by the third.
    for (const auto& c : cases) {
      QVERIFY2(Drop(fresh, c.urls) == c.accepted, c.name);
      // The third case drops b, with a trailing slash, before a; the list must hold a, then b,
      // without the slash. Dropping a listed folder is accepted but changes nothing.
      QVERIFY2(Paths(fresh.model()) == c.after, qPrintable(Paths(fresh.model()).join(" | ")));
      QCOMPARE(fresh.count(), int(c.after.size()));
      // Dropped folders come in with their subfolders.
      for (const FolderEntry& entry : fresh.model().entries()) QVERIFY2(entry.checked, c.name);
    }
  }

  void ContextMenuRemovesAndIncludesSubfolders() {
    test::WindowFixture fixture;
    const QString home = fixture.home();
    FolderCheckList& excluded = fixture.form().folders_page().list(2);
    // The entries go in unticked, which lets x/inner stand beside x until x is ticked.
    for (const char* folder : {"x", "x/inner", "y"}) {
      excluded.model().Add((home + folder).toStdString());
    }
    // The entries were added straight to the model, so the rows are brought into step before the
    // menu acts on them.
    excluded.Refresh();
    FolderListActions* actions = ActionsOf(excluded);
    QVERIFY(actions);

    // The menu gets no parent, so the unique_ptr is its only owner.
    std::unique_ptr<QMenu> menu(actions->MakeMenu(0, nullptr));
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QString("Remove"));
    QCOMPARE(items[1]->text(), QString("With subfolders"));
    QVERIFY(!items[1]->isChecked());
    // "With subfolders" on x ticks it, and x then covers x/inner, which goes as a click would.
    items[1]->trigger();
    QCOMPARE(Paths(excluded.model()), QStringList({home + "x", home + "y"}));
    QVERIFY(excluded.model().at(0).checked);
    QCOMPARE(excluded.item(0)->checkState(), Qt::Checked);

    // y moved from row 2 to row 1 when x/inner went, hence the 1.
    std::unique_ptr<QMenu> second(actions->MakeMenu(1, nullptr));
    second->actions()[0]->trigger();  // Remove y
    QCOMPARE(Paths(excluded.model()), QStringList({home + "x"}));
    QCOMPARE(excluded.count(), 1);

    // Below the last entry nothing applies.
    std::unique_ptr<QMenu> below(actions->MakeMenu(-1, nullptr));
    // -1 stands for a place without an entry; whatever the menu offers there must be greyed out.
    for (QAction* item : below->actions()) QVERIFY(!item->isEnabled());
  }

  void AddButtonsSayWhatTheyDo() {
    test::WindowFixture fixture;
    // The three buttons look alike, so the tooltip has to explain them. Only its beginning is
    // compared, which leaves the rest free to differ per list.
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3"}) {
      auto* button = fixture.Find<QPushButton>(name);
      QCOMPARE(button->text(), QString(">"));
      QVERIFY2(button->toolTip().startsWith("Add the folder chosen on the left"), name);
    }
  }
};

int RunFolderListActionsTest(int argc, char** argv) {
  FolderListActionsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "folder_list_actions_test.moc"
