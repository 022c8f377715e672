// The compare window over a finished run: opened from the list, moved through the pairs with
// the arrow keys in step with the Results page, its Delete buttons doing what the page's do,
// and its two views zooming and panning together.

#include "window/compare_window.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/application.h"
#include "results/better_file.h"
#include "tests/window/pair_run.h"
#include "ui/zoom_view.h"
#include "window/main_window.h"

namespace duovex {
namespace {

CompareWindow* OpenWithEnter(test::PairRun& run, int row) {
  run.ClickRow(row);
  QTest::keyClick(&run.list(), Qt::Key_Return);
  CompareWindow* window = run.fixture().form().compare_window();
  if (window && !QTest::qWaitForWindowActive(window)) qWarning("the compare window is not active");
  if (window) {
    window->view(1).WaitForDecoding();
    window->view(2).WaitForDecoding();
  }
  return window;
}

QString Label(CompareWindow& window, const char* name) {
  return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

}  // namespace

class CompareWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void OpensOnTheSelectedPairWithItsFacts() {
    test::PairRun run;
    const int row = run.RowOf("a48.bmp and a32.bmp");
    CompareWindow* window = OpenWithEnter(run, row);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(Label(*window, "ComparePath1"), run.Path("a48.bmp"));
    QCOMPARE(Label(*window, "ComparePath2"), run.Path("a32.bmp"));
    QCOMPARE(Label(*window, "CompareResolution1"), QString("48x36 (larger)"));
    QCOMPARE(Label(*window, "CompareResolution2"), QString("32x24"));
    QCOMPARE(Label(*window, "CompareSize1"), QString("5,1 KB (5238 bytes) (larger)"));
    QVERIFY(Label(*window, "CompareRating1").endsWith(" (best)"));
    // In full, never in exponent notation; the rule in words in the hint.
    QCOMPARE(Label(*window, "CompareRating1"), QString("rating 905,126 (best)"));
    QVERIFY(window->findChild<QLabel*>("CompareRating1")->toolTip().startsWith("Best File: "));
    QCOMPARE(Label(*window, "ComparePosition"), QString("Pair %1 of 4").arg(row + 1));
    QVERIFY(window->view(1).HasPicture());
    QCOMPARE(window->view(1).PictureSize(), QSize(48, 36));
  }

  void ArrowKeysMoveThroughThePairsWithTheResultsPage() {
    test::PairRun run;
    const QStringList rows = run.Rows();
    CompareWindow* window = OpenWithEnter(run, 0);
    const struct {
      Qt::Key key;
      int row;
    } steps[] = {{Qt::Key_Left, 0},  {Qt::Key_Right, 1}, {Qt::Key_Down, 2},  {Qt::Key_Right, 3},
                 {Qt::Key_Right, 3}, {Qt::Key_Up, 2},    {Qt::Key_PageUp, 1}};
    for (const auto& step : steps) {
      QTest::keyClick(window, step.key);
      QCOMPARE(run.fixture().app().sets.rows.Selected(), step.row);
      QCOMPARE(run.list().currentIndex().row(), step.row);
      const QStringList names = rows[step.row].split(" and ");
      QCOMPARE(Label(*window, "ComparePath1"), run.Path(names[0]));
      QCOMPARE(run.Text("Label17"), run.Path(names[0]));  // the Results page follows
      QCOMPARE(run.Text("Label23"), run.Path(names[1]));
    }
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
  }

  void DeleteRemovesAsTheResultsPageDoes() {
    test::PairRun run;
    run.fixture().Find<QCheckBox>("CheckBox3")->setChecked(true);
    CompareWindow* window = OpenWithEnter(run, run.RowOf("a40.bmp and a32.bmp"));
    QTest::mouseClick(window->findChild<QPushButton*>("CompareDelete2"), Qt::LeftButton);
    QVERIFY(!QFile::exists(run.Path("a32.bmp")));
    QVERIFY(QFile::exists(run.fixture().home() + "Garbage/a32.bmp"));
    QCOMPARE(run.Rows().size(), 2);
    for (const QString& line : run.Rows()) QVERIFY(!line.contains("a32.bmp"));
    // The window shows the pair now selected, the same as the Results page.
    QCOMPARE(Label(*window, "ComparePath1"), run.Text("Label17"));
    QCOMPARE(Label(*window, "ComparePath2"), run.Text("Label23"));
    QCOMPARE(run.Text("BalloonText"), QString("2 duplicates found"));

    // The last pairs go by keyboard (Delete: the right file, Shift+Delete: the left): the window
    // empties and its buttons do nothing more.
    const QString left = Label(*window, "ComparePath1");
    const QString right = Label(*window, "ComparePath2");
    QTest::keyClick(window, Qt::Key_Delete);
    QVERIFY(!QFile::exists(right));
    QVERIFY(QFile::exists(left));
    QCOMPARE(run.Rows().size(), 1);
    const QString last_left = Label(*window, "ComparePath1");
    QTest::keyClick(window, Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(!QFile::exists(last_left));
    QVERIFY(run.Rows().isEmpty());
    QVERIFY(Label(*window, "ComparePath1").isEmpty());
    QVERIFY(!window->findChild<QPushButton*>("CompareDelete1")->isEnabled());
  }

  // Pictures are decoded off the window thread; a picture asked for and then replaced never
  // shows.
  void ALaterPictureReplacesOneStillDecoding() {
    test::PairRun run;
    ZoomView view;
    view.resize(400, 300);
    view.SetPicture(run.Path("a48.bmp").toStdString(), false);
    view.SetPicture(run.Path("b30.bmp").toStdString(), false);
    view.WaitForDecoding();
    QCoreApplication::processEvents();  // the first decoding's late report
    QVERIFY(view.HasPicture());
    QCOMPARE(view.PictureSize(), QSize(30, 30));

    view.SetPicture(run.Path("a48.bmp").toStdString(), false);
    view.SetPicture({}, false);
    view.WaitForDecoding();
    QCoreApplication::processEvents();
    QVERIFY(!view.HasPicture());

    view.SetPicture(run.Path("missing.bmp").toStdString(), false);
    view.WaitForDecoding();
    QVERIFY(!view.HasPicture());
  }

  void ViewsZoomAndPanTogether() {
    test::PairRun run;
    const int row = run.RowOf("a48.bmp and a40.bmp");
    CompareWindow* window = OpenWithEnter(run, row);
    window->resize(900, 600);
    QCoreApplication::processEvents();
    window->view(1).WaitForDecoding();
    window->view(2).WaitForDecoding();
    ZoomView& first = window->view(1);
    ZoomView& second = window->view(2);
    // Fitted: the whole picture, as large as the view allows, the same size on both sides.
    const QRectF fitted = first.PictureRect();
    QVERIFY(qFuzzyCompare(fitted.width(), qreal(first.width())) ||
            qFuzzyCompare(fitted.height(), qreal(first.height())));
    QVERIFY(first.rect().toRectF().adjusted(-0.5, -0.5, 0.5, 0.5).contains(fitted));
    QCOMPARE(second.PictureRect().size().toSize(), fitted.size().toSize());

    QTest::keyClick(window, Qt::Key_Plus);
    QTest::keyClick(window, Qt::Key_Plus);
    QCOMPARE(second.state(), first.state());
    QVERIFY(first.state().zoom > 1.5);
    // The same part of both pictures at the same size, whatever their resolutions.
    QCOMPARE(first.PictureRect().size().toSize(), second.PictureRect().size().toSize());

    QTest::mousePress(&second, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&second, QPoint(140, 90));
    QTest::mouseRelease(&second, Qt::LeftButton, {}, QPoint(140, 90));
    QCOMPARE(first.state(), second.state());

    QTest::keyClick(window, Qt::Key_0);
    QCOMPARE(first.state(), ZoomState{});
    QCOMPARE(second.state(), ZoomState{});

    QTest::keyClick(window, Qt::Key_Plus);
    QTest::keyClick(window, row + 1 < run.Rows().size() ? Qt::Key_Right : Qt::Key_Left);
    QCOMPARE(first.state(), ZoomState{});  // a new pair starts fitted
  }
  // With the keeper rules on, the shown pair's line under the panels (and under the compare
  // window's sides) adds the side the rules keep and the rule that decided; off, it reads as
  // the rating's rule alone.
  void TheShownPairSaysWhichFileTheKeeperRulesKeep() {
    const struct {
      const char* name;
      const char* ini;
      const char* page_note;     // after "Best File: RULE"
      const char* compare_note;  // after "Best File (left): RULE"
    } cases[] = {
        {.name = "rules off", .ini = "", .page_note = "", .compare_note = ""},
        {.name = "more pixels keeps the best file",
         .ini = "KeepByRules=1\r\nKeeperRules=more-pixels\r\n",
         .page_note = "; by the rules: File1, kept: more pixels (48 x 36 over 40 x 30)",
         .compare_note = "; by the rules: left, kept: more pixels (48 x 36 over 40 x 30)"},
        {.name = "name order alone keeps the other file",
         .ini = "KeepByRules=1\r\nKeeperRules=protected\r\n",
         .page_note = "; by the rules: File2, kept: name order",
         .compare_note = "; by the rules: right, kept: name order"},
        {.name = "an unknown rule shows no note",
         .ini = "KeepByRules=1\r\nKeeperRules=newest\r\n",
         .page_note = "",
         .compare_note = ""},
    };
    for (const auto& c : cases) {
      test::PairRun run(QString::fromLatin1(c.ini));
      const int row = run.RowOf("a48.bmp and a40.bmp");
      QVERIFY2(row >= 0, c.name);
      CompareWindow* window = OpenWithEnter(run, row);
      QVERIFY2(window, c.name);
      const QString rule = QString::fromStdString(
          BetterFileRuleOfRow(run.fixture().app().sets, run.fixture().app().settings, row)
              .value_or(""));
      QVERIFY2(!rule.isEmpty(), c.name);
      QCOMPARE(run.Text("BetterFileRule"), "Best File: " + rule + c.page_note);
      QCOMPARE(Label(*window, "CompareBetterFile"), "Best File (left): " + rule + c.compare_note);
      window->close();
    }
  }
};

int RunCompareWindowTest(int argc, char** argv) {
  CompareWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "compare_window_test.moc"
