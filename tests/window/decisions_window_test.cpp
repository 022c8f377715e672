// The decision buttons of the Results page and the Options page's Decisions list, on a real run:
// a decision follows a file's content through a rename and a move, a copy pairs again, and
// forgetting brings the pair back.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/application.h"
#include "app/decisions.h"
#include "tests/window/pair_run.h"
#include "ui/zoom_view.h"
#include "window/compare_window.h"
#include "window/main_window.h"
#include "window/options_page.h"
#include "window/process_page.h"

namespace duovex {
namespace {

void Click(test::PairRun& run, const char* button) {
  QTest::mouseClick(run.fixture().Find<QPushButton>(button), Qt::LeftButton);
}

void Rescan(test::PairRun& run) { run.fixture().form().process_page().BitBtn9Click(); }

QString Hidden(test::PairRun& run) { return run.fixture().Find<QLabel>("DecidedCount")->text(); }

// The rows that name `name`, each with its two names sorted, so a row reads the same whichever
// file the rating put first.
QStringList RowsWith(test::PairRun& run, const QString& name) {
  QStringList found;
  for (const QString& row : run.Rows()) {
    QStringList names = row.split(QStringLiteral(" and "));
    if (!names.contains(name)) continue;
    names.sort();
    found << names.join(QStringLiteral(" and "));
  }
  return found;
}

}  // namespace

class DecisionsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ADecisionFollowsTheFileUntilItIsForgotten() {
    test::PairRun run;
    run.ClickRow(run.RowOf("b30.bmp and b20.bmp"));
    QTest::keyClick(&run.list(), Qt::Key_N);
    QVERIFY(RowsWith(run, "b30.bmp").isEmpty());
    QCOMPARE(Hidden(run), QStringLiteral("1 pair hidden by your decisions"));

    QDir(run.pics()).mkpath("moved");
    QVERIFY(QFile::rename(run.Path("b20.bmp"), run.Path("moved/b20 renamed.bmp")));
    Rescan(run);
    QVERIFY(RowsWith(run, "b30.bmp").isEmpty());
    QCOMPARE(Hidden(run), QStringLiteral("1 pair hidden by your decisions"));

    // Shown on request, marked; hidden again.
    QTest::mouseClick(run.fixture().Find<QAbstractButton>("ShowDecidedToggle"), Qt::LeftButton);
    QCOMPARE(RowsWith(run, "b30.bmp"),
             QStringList{"b20 renamed.bmp [Not a duplicate] and b30.bmp"});
    QTest::mouseClick(run.fixture().Find<QAbstractButton>("ShowDecidedToggle"), Qt::LeftButton);
    QVERIFY(RowsWith(run, "b30.bmp").isEmpty());

    QVERIFY(QFile::copy(run.Path("b30.bmp"), run.Path("b30 copy.bmp")));
    Rescan(run);
    QCOMPARE(RowsWith(run, "b30 copy.bmp"), QStringList{"b30 copy.bmp and b30.bmp"});
    QCOMPARE(Hidden(run), QStringLiteral("2 pairs hidden by your decisions"));

    TForm1& form = run.fixture().form();
    form.options_page().SelectOptionsPage(5);
    auto* list = run.fixture().Find<QTreeWidget>("DecisionsList");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Not a duplicate"));
    // The files as the last run found them: b20.bmp under its new name and folder.
    QVERIFY(list->topLevelItem(0)->text(3).contains(run.Path("moved/b20 renamed.bmp")));
    QVERIFY(list->topLevelItem(0)->text(3).contains(run.Path("b30.bmp")));
    QVERIFY(!list->topLevelItem(0)->text(3).contains(run.Path("b20.bmp")));
    run.fixture().Find<QLineEdit>("DecisionsSearch")->setText("no such file");
    QCOMPARE(list->topLevelItemCount(), 0);
    run.fixture().Find<QLineEdit>("DecisionsSearch")->clear();
    run.fixture().services().confirm_answers.push_back(true);
    // The Options page is not the one shown: the button is pressed as a handler would be.
    run.fixture().Find<QPushButton>("ForgetAllDecisionsButton")->click();
    QCOMPARE(run.fixture().services().confirmations.size(), 1);
    QCOMPARE(list->topLevelItemCount(), 0);

    Rescan(run);
    QVERIFY(RowsWith(run, "b20 renamed.bmp").contains("b20 renamed.bmp and b30.bmp"));
    QCOMPARE(Hidden(run), QString());
  }

  void KeepAllTakesTheGroupAndUndoBringsItBack() {
    test::PairRun run;
    const QStringList before = run.Rows();
    run.ClickRow(run.RowOf("a48.bmp and a40.bmp"));
    QTest::keyClick(&run.list(), Qt::Key_K);
    QVERIFY(RowsWith(run, "a48.bmp").isEmpty());
    QVERIFY(RowsWith(run, "a32.bmp").isEmpty());
    QCOMPARE(run.Rows(), QStringList{"b30.bmp and b20.bmp"});
    Click(run, "UndoDecisionButton");
    QStringList after = run.Rows();
    after.sort();
    QStringList expected = before;
    expected.sort();
    QCOMPARE(after, expected);
    QVERIFY(!run.fixture().Find<QPushButton>("UndoDecisionButton")->isEnabled());
  }
  // Several groups selected in the group view are decided at once, each as a whole.
  void SelectedGroupsAreDecidedTogether() {
    test::PairRun run;
    QTest::mouseClick(run.fixture().Find<QAbstractButton>("GroupViewToggle"), Qt::LeftButton);
    auto* tree = run.fixture().Find<QTreeWidget>("GroupTree");
    QVERIFY(tree != nullptr);
    QCOMPARE(tree->topLevelItemCount(), 2);
    tree->topLevelItem(0)->setSelected(true);
    tree->topLevelItem(1)->setSelected(true);
    Click(run, "NotDuplicateButton");
    QVERIFY(run.Rows().isEmpty());
    QTRY_COMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(Hidden(run), QStringLiteral("4 pairs hidden by your decisions"));
    Click(run, "UndoDecisionButton");
    QCOMPARE(run.Rows().size(), 4);
  }

  // Ctrl+Z takes back removals and decisions in one order, the newest first, whichever came
  // first, from the list as from the compare window.
  void CtrlZUndoesRemovalsAndDecisionsNewestFirst() {
    const struct {
      const char* name;
      bool decide_first;
      bool in_compare_window;
    } cases[] = {
        {.name = "decision, then removal", .decide_first = true, .in_compare_window = false},
        {.name = "removal, then decision", .decide_first = false, .in_compare_window = false},
        {.name = "removal, then decision (compare window)",
         .decide_first = false,
         .in_compare_window = true},
    };
    for (const auto& c : cases) {
      test::PairRun run;
      run.fixture().Find<QCheckBox>("CheckBox3")->setChecked(true);  // removals can come back
      const auto decide = [&] {
        run.ClickRow(run.RowOf("b30.bmp and b20.bmp"));
        QTest::keyClick(&run.list(), Qt::Key_N);
        QVERIFY2(RowsWith(run, "b30.bmp").isEmpty(), c.name);
      };
      const auto remove = [&] {
        run.ClickRow(run.RowOf("a40.bmp and a32.bmp"));
        QTest::keyClick(&run.list(), Qt::Key_Delete);
        QVERIFY2(!QFile::exists(run.Path("a32.bmp")), c.name);
      };
      if (c.decide_first) {
        decide();
        remove();
      } else {
        remove();
        decide();
      }
      QWidget* target = &run.list();
      if (c.in_compare_window) {
        run.ClickRow(0);
        QTest::keyClick(&run.list(), Qt::Key_Return);
        target = run.fixture().form().compare_window();
        QVERIFY2(target != nullptr, c.name);
      }
      const auto undo = [&] {
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        if (auto* outcome = run.fixture().Find<QMessageBox>("UndoOutcome")) outcome->close();
      };
      const bool decision_back_first = !c.decide_first;
      undo();
      QVERIFY2(RowsWith(run, "b30.bmp").isEmpty() != decision_back_first, c.name);
      QVERIFY2(QFile::exists(run.Path("a32.bmp")) != decision_back_first, c.name);
      undo();
      QVERIFY2(!RowsWith(run, "b30.bmp").isEmpty(), c.name);
      QVERIFY2(QFile::exists(run.Path("a32.bmp")), c.name);
      QCOMPARE(run.Rows().size(), 4);
      QCOMPARE(Hidden(run), QString());
    }
  }

  // N and K in the compare window decide on the pair it shows, through the Results page's
  // decision strip: the pair leaves, the next one is shown, and the keyboard stays on the
  // pictures (off a button it was on), so the next key acts on the pair now in view.
  void NAndKInTheCompareWindow() {
    test::PairRun run;
    run.ClickRow(run.RowOf("b30.bmp and b20.bmp"));
    QTest::keyClick(&run.list(), Qt::Key_Return);
    CompareWindow* window = run.fixture().form().compare_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    QVERIFY(RowsWith(run, "b30.bmp").isEmpty());
    QCOMPARE(Hidden(run), QStringLiteral("1 pair hidden by your decisions"));
    QCOMPARE(QApplication::focusWidget(), &window->view(2));
    const QString shown = window->findChild<QLabel*>("ComparePath1")->text() +
                          window->findChild<QLabel*>("ComparePath2")->text();
    QVERIFY2(shown.contains(QStringLiteral("/a")) && !shown.contains(QStringLiteral("b30")),
             qPrintable(shown));

    // From the Delete button: K takes the shown pair's whole group, the keyboard goes back to
    // the picture, and Space there removes nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(window->findChild<QPushButton*>("CompareDelete2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K);
    QVERIFY(run.Rows().isEmpty());
    QCOMPARE(Hidden(run), QStringLiteral("4 pairs hidden by your decisions"));
    QCOMPARE(QApplication::focusWidget(), &window->view(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(QDir(run.pics()).entryList(QDir::Files).size(), 6);

    // The window's Ctrl+Z takes them back, the newest first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(run.Rows().size(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(run.Rows().size(), 4);
    QCOMPARE(ReadDecisions(DecisionsPath(run.fixture().app().data_folder())).book.decisions.size(),
             0u);
  }
};

int RunDecisionsWindowTest(int argc, char** argv) {
  DecisionsWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "decisions_window_test.moc"
