// Reviewing pairs with the keyboard: after any removal the keyboard is back on the pairs, so a
// second press removes nothing unseen; a held Delete removes one file; the compare window is
// reached control by control with Tab and removes the file of the framed side; F1 and ? show
// every key.

#include "window/review_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/window/pair_run.h"
#include "ui/zoom_view.h"
#include "window/compare_window.h"
#include "window/main_window.h"
#include "window/results_page.h"
#include "window/shortcuts_page.h"

namespace duovex {
namespace {

int PicturesLeft(const test::PairRun& run) {
  return int(QDir(run.pics()).entryList(QDir::Files).size());
}

CompareWindow* OpenCompare(test::PairRun& run, int row) {
  run.ClickRow(row);
  QTest::keyClick(&run.list(), Qt::Key_Return);
  CompareWindow* window = run.fixture().form().compare_window();
  // Activation arrives as an event of its own; the keys below go where the keyboard is.
  if (window && !QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })) {
    qWarning("the compare window is not active");
  }
  return window;
}

QString Label(CompareWindow& window, const char* name) {
  return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

void PressHeld(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), /*autorep=*/true);
  QApplication::sendEvent(widget, &press);
}

}  // namespace

class ReviewKeysTest : public QObject {
  Q_OBJECT

 private slots:
  // Whichever way a file went, the keyboard is on the list again: Space and Enter there remove
  // nothing (before, the Delete button kept the focus and Space removed the next pair's file).
  void AfterARemovalTheKeyboardIsBackOnTheList() {
    const struct {
      const char* name;
      const char* button;  // clicked with the mouse, or nullptr for the key
      Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {.name = "second Delete button", .button = "BitBtn6", .modifiers = {}},
        {.name = "first Delete button", .button = "BitBtn5", .modifiers = {}},
        {.name = "Delete key", .button = nullptr, .modifiers = {}},
        {.name = "Shift+Delete key", .button = nullptr, .modifiers = Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
      test::PairRun run;
      run.ClickRow(run.RowOf("a40.bmp and a32.bmp"));
      if (c.button) {
        QTest::mouseClick(run.fixture().Find<QPushButton>(c.button), Qt::LeftButton);
      } else {
        QTest::keyClick(&run.list(), Qt::Key_Delete, c.modifiers);
      }
      QVERIFY2(PicturesLeft(run) == 5, c.name);
      QVERIFY2(QApplication::focusWidget() == &run.list(), c.name);
      QVERIFY(run.fixture().app().sets.rows.Selected() >= 0);  // the next pair is on screen
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
      QVERIFY2(PicturesLeft(run) == 5, c.name);
    }
  }

  // Keep the key down and only the pair on screen loses a file.
  void AHeldDeleteRemovesOneFile() {
    test::PairRun run;
    run.ClickRow(0);
    QTest::keyClick(&run.list(), Qt::Key_Delete);
    for (int repeat = 0; repeat < 3; ++repeat) PressHeld(&run.list(), Qt::Key_Delete);
    QCOMPARE(PicturesLeft(run), 5);
  }

  // Tab reaches every control: picture, its Delete, the other picture, its Delete. Delete
  // removes the framed side's file, Shift+Delete the other's; after a removal the keyboard is
  // on that side's picture, where Space does nothing.
  void CompareWindowByKeyboardAlone() {
    test::PairRun run;
    CompareWindow* window = OpenCompare(run, run.RowOf("a48.bmp and a40.bmp"));
    QVERIFY(window);
    auto* delete1 = window->findChild<QPushButton*>("CompareDelete1");
    auto* delete2 = window->findChild<QPushButton*>("CompareDelete2");
    QCOMPARE(QApplication::focusWidget(), &window->view(2));
    QCOMPARE(window->FocusedSide(), 2);
    QCOMPARE(delete2->text(), QString("Delete (Del)"));  // each button names its key
    QCOMPARE(delete1->text(), QString("Delete (Shift+Del)"));
    const QWidget* chain[] = {delete2, &window->view(1), delete1, &window->view(2)};
    for (const QWidget* expected : chain) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected);
    }
    // The button pressed with Space gives the keyboard back to its picture.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), delete2);
    QTest::keyClick(delete2, Qt::Key_Space);
    QVERIFY(!QFile::exists(run.Path("a40.bmp")));
    QCOMPARE(PicturesLeft(run), 5);
    QCOMPARE(QApplication::focusWidget(), &window->view(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(PicturesLeft(run), 5);
    // Framed left: Delete takes the left file, and the keyboard stays on the left picture.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &window->view(1));
    QCOMPARE(window->FocusedSide(), 1);
    QCOMPARE(delete1->text(), QString("Delete (Del)"));
    QString left = Label(*window, "ComparePath1");
    QString right = Label(*window, "ComparePath2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QVERIFY(!QFile::exists(left));
    QVERIFY(QFile::exists(right));
    QCOMPARE(QApplication::focusWidget(), &window->view(1));
    // Shift+Delete there takes the other side's file.
    left = Label(*window, "ComparePath1");
    right = Label(*window, "ComparePath2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(!QFile::exists(right));
    QVERIFY(QFile::exists(left));
    QCOMPARE(PicturesLeft(run), 3);
  }

  // Ctrl+Z in the compare window restores the file and its pair, as the Results page's Undo.
  void UndoInTheCompareWindow() {
    test::PairRun run;
    run.fixture().Find<QCheckBox>("CheckBox3")->setChecked(true);
    CompareWindow* window = OpenCompare(run, run.RowOf("a40.bmp and a32.bmp"));
    QVERIFY(window);
    QTest::keyClick(window, Qt::Key_Delete);
    QVERIFY(!QFile::exists(run.Path("a32.bmp")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(QFile::exists(run.Path("a32.bmp")));
    QCOMPARE(run.Rows().size(), 4);
    if (auto* outcome = run.fixture().Find<QMessageBox>("UndoOutcome")) outcome->close();
  }

  // A file the Results page will not remove (a protected folder) cannot be removed from the
  // compare window either, by button or key.
  void ProtectedFilesStayInTheCompareWindow() {
    test::PairRun run;
    run.fixture().app().protected_folders.Add(run.pics().chopped(1).toStdString(), true);
    CompareWindow* window = OpenCompare(run, 0);
    QVERIFY(window);
    QVERIFY(!window->findChild<QPushButton*>("CompareDelete1")->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>("CompareDelete2")->isEnabled());
    QTest::keyClick(window, Qt::Key_Delete);
    QTest::keyClick(window, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(PicturesLeft(run), 6);
    QVERIFY(run.fixture().services().errors.isEmpty());
  }

  // F1 or ? from the main window and from the compare window: one page with every key of the
  // table, by place.
  void ShortcutsPageListsEveryKey() {
    test::PairRun run;
    TForm1& form = run.fixture().form();
    QTest::keyClick(&run.list(), Qt::Key_F1);
    ShortcutsPage* page = form.shortcuts_page();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QCOMPARE(page->windowTitle(), QString("Keyboard shortcuts"));
    const QString text = page->findChild<QLabel*>("ShortcutsTable")->text();
    for (const ReviewKey& row : ReviewKeyTable()) {
      QVERIFY2(text.contains(QString::fromLatin1(row.keys_text).toHtmlEscaped()), row.keys_text);
      QVERIFY2(text.contains(QString::fromLatin1(row.what).toHtmlEscaped()), row.what);
    }
    page->close();
    QVERIFY(!page->isVisible());

    CompareWindow* window = OpenCompare(run, 0);
    QVERIFY(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Question, Qt::ShiftModifier);
    QVERIFY(page->isVisible());
    page->close();
    QVERIFY(QFile::exists(run.Path("a48.bmp")));  // no key of the page removed anything
    QCOMPARE(PicturesLeft(run), 6);
  }
};

int RunReviewKeysTest(int argc, char** argv) {
  ReviewKeysTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "review_keys_test.moc"
