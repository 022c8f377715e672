// What the Results page shows beside the specified panels so a pair can be judged: the count
// and the row indicator that follow every change of the list, names elided in their middle,
// the marks of the better file, and previews that take the room of a larger window.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/application.h"
#include "tests/window/pair_run.h"
#include "ui/elided_label.h"
#include "ui/preview_box.h"
#include "window/main_window.h"
#include "window/results_page.h"

namespace duovex {
namespace {

QString Balloon(test::PairRun& run) { return run.fixture().Find<QLabel>("BalloonText")->text(); }
QString Indicator(test::PairRun& run) { return run.fixture().Find<QLabel>("RowIndicator")->text(); }
void Click(test::PairRun& run, const char* button) {
  QTest::mouseClick(run.fixture().Find<QPushButton>(button), Qt::LeftButton);
}

}  // namespace

class ResultsJudgingTest : public QObject {
  Q_OBJECT

 private slots:
  // Every way the list changes leaves the announced count and the indicator telling the truth.
  void CountAndRowIndicatorFollowTheList() {
    const struct {
      const char* name;
      const char* select;  // row to click first; nullptr: none
      std::function<void(test::PairRun&)> act;
      QString balloon;
      QString indicator;  // how the row indicator ends; empty: it is empty
    } cases[] = {
        {.name = "after the run",
         .select = nullptr,
         .act = [](test::PairRun&) {},
         .balloon = "4 duplicates found",
         .indicator = "of 4"},
        {.name = "second panel's Delete",
         .select = "a48.bmp and a40.bmp",
         .act = [](test::PairRun& run) { Click(run, "BitBtn6"); },
         .balloon = "2 duplicates found",
         .indicator = "of 2"},
        {.name = "first panel's Delete",
         .select = "b30.bmp and b20.bmp",
         .act = [](test::PairRun& run) { Click(run, "BitBtn5"); },
         .balloon = "3 duplicates found",
         .indicator = "of 3"},
        {.name = "auto delete",
         .select = nullptr,
         .act =
             [](test::PairRun& run) {
               run.fixture().services().confirm_answers = {true};
               Click(run, "BitBtn11");
             },
         .balloon = "No duplicates found",
         .indicator = ""},
        {.name = "a results file loaded after a Delete",
         .select = "a40.bmp and a32.bmp",
         .act =
             [](test::PairRun& run) {
               const QString saved = run.fixture().home() + "all.RSL";
               run.fixture().services().save_answers = {saved};
               Click(run, "BitBtn7");
               Click(run, "BitBtn6");
               run.fixture().services().open_answers = {saved};
               Click(run, "BitBtn8");
             },
         .balloon = "4 duplicates found",
         .indicator = "of 4"},
        {.name = "a damaged results file",
         .select = nullptr,
         .act =
             [](test::PairRun& run) {
               const QString damaged = run.fixture().WriteFile("bad.RSL", "7 x\r\n");
               run.fixture().services().open_answers = {damaged};
               Click(run, "BitBtn8");
             },
         .balloon = "",
         .indicator = ""},
    };
    for (const auto& c : cases) {
      test::PairRun run;
      run.fixture().Find<QCheckBox>("CheckBox3")->setChecked(true);
      if (c.select) run.ClickRow(run.RowOf(c.select));
      c.act(run);
      QVERIFY2(Balloon(run) == c.balloon, qPrintable(QString(c.name) + ": " + Balloon(run)));
      const QString indicator = Indicator(run);
      const bool matches = c.indicator.isEmpty()
                               ? indicator.isEmpty()
                               : indicator == QString("row %1 %2")
                                                  .arg(run.fixture().app().sets.rows.Selected() + 1)
                                                  .arg(c.indicator);
      QVERIFY2(matches, qPrintable(QString(c.name) + ": " + indicator));
    }
  }

  void IndicatorFollowsTheSelection() {
    test::PairRun run;
    QCOMPARE(run.Text("RunSummary"),
             QString("Last run: 6 files found; 6 fingerprinted, 0 from the database, 0 failed; "
                     "4 pairs found"));
    run.ClickRow(2);
    QCOMPARE(Indicator(run), QString("row 3 of 4"));
    QTest::keyClick(&run.list(), Qt::Key_End);
    QCOMPARE(Indicator(run), QString("row 4 of 4"));
  }

  void LongNamesAreElidedInTheMiddle() {
    const QString path =
        "/home/someone/Pictures/holidays/2019/summer/by the sea/at the harbour/"
        "IMG_20190723_181502_edited_final.jpg";
    const struct {
      int width;
      bool elided;
    } cases[] = {{.width = 2000, .elided = false},
                 {.width = 300, .elided = true},
                 {.width = 120, .elided = true}};
    for (const auto& c : cases) {
      ElidedLabel label;
      label.setText(path);
      label.resize(c.width, 20);
      const QString shown = label.ShownText();
      QCOMPARE(label.text(), path);  // what the services read back stays whole
      QVERIFY2(shown.contains(QChar(0x2026)) == c.elided, qPrintable(shown));
      if (!c.elided) continue;
      QVERIFY2(label.fontMetrics().horizontalAdvance(shown) <= c.width, qPrintable(shown));
      // Both ends stay: where the path starts and the end of the file name.
      QVERIFY2(shown.startsWith("/h"), qPrintable(shown));
      QVERIFY2(shown.endsWith(".jpg"), qPrintable(shown));
    }
  }

  void NameLabelOfThePanelIsElided() {
    test::PairRun run;
    auto* name = run.fixture().Find<ElidedLabel>("Label17");
    QVERIFY(name);
    const QString best = run.Path(run.Rows()[0].split(" and ")[0]);
    QCOMPARE(name->text(), best);
    QCOMPARE(name->toolTip(), best);
    QVERIFY(run.fixture().Find<ElidedLabel>("Label23"));
  }

  // The larger file and the larger picture are marked; the ratings are those the list used.
  void MarksTellTheTwoFilesApart() {
    test::PairRun run;
    run.ClickRow(run.RowOf("a48.bmp and a32.bmp"));
    QCOMPARE(run.Text("SizeMark1"), QString("larger"));
    QCOMPARE(run.Text("ResolutionMark1"), QString("larger"));
    QVERIFY(run.Text("SizeMark2").isEmpty());
    QVERIFY(run.Text("ResolutionMark2").isEmpty());
    Application& app = run.fixture().app();
    const PairEntry pair = app.sets.pairs[app.sets.rows.Selected()];
    const float best = app.sets.files[pair.first].Rating();
    const float other = app.sets.files[pair.second].Rating();
    QVERIFY(best > other);
    // BMP files: 0.1 x pixels x file size, 0.1 x 1728 x 5238 and 0.1 x 768 x 2358, in full.
    QCOMPARE(run.Text("Rating1"), QString("rating 905,126"));
    QCOMPARE(run.Text("Rating2"), QString("rating 181,094"));
    // The rule that made the first the Best File, in words.
    const QString tip = run.fixture().Find<QLabel>("Rating1")->toolTip();
    QVERIFY2(tip.startsWith("Best File: larger picture: 48 x 36 against 32 x 24"), qPrintable(tip));

    run.fixture().services().confirm_answers = {true};
    Click(run, "BitBtn11");
    for (const char* mark : {"Rating1", "SizeMark1", "ResolutionMark2"}) {
      QVERIFY2(run.Text(mark).isEmpty(), mark);
    }
  }

  // The least size is the first; at it the previews are the specified canvases and every
  // control is where it was. A larger window gives its room to the previews only.
  void LargerWindowGrowsThePreviews() {
    test::PairRun run;
    TForm1& form = run.fixture().form();
    const QSize least = form.minimumSize();
    QCOMPARE(form.size(), least);
    QVERIFY(least.width() >= 713 && least.height() >= 456);
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    auto* first = run.fixture().Find<PreviewBox>("Image1");
    auto* second = run.fixture().Find<PreviewBox>("Image2");
    QCOMPARE(first->size(), QSize(PreviewBox::kWidth, PreviewBox::kHeight));
    QVERIFY(!first->ShowsSource());
    auto* list = run.fixture().Find<ListBox>("ListBox1");
    const QRect list_at_least = list->geometry();
    const QImage canvas = first->canvas();

    form.resize(least + QSize(400, 300));
    QCoreApplication::processEvents();
    QCOMPARE(first->size(), QSize(PreviewBox::kWidth + 200, PreviewBox::kHeight + 300));
    QCOMPARE(second->size(), first->size());
    QCOMPARE(list->height(), list_at_least.height());
    first->grab();  // paints, decoding the source for the larger size
    QVERIFY(first->ShowsSource());
    QCOMPARE(QString::fromStdString(first->source()), run.Text("Label17"));
    QCOMPARE(first->canvas(), canvas);

    form.resize(least);
    QCoreApplication::processEvents();
    QCOMPARE(first->size(), QSize(PreviewBox::kWidth, PreviewBox::kHeight));
    QCOMPARE(list->geometry(), list_at_least);
  }
};

int RunResultsJudgingTest(int argc, char** argv) {
  ResultsJudgingTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "results_judging_test.moc"
