/*
 * Drives the process page through a real window and checks what it reports: log, summary, gauges
 * and enabled controls. A run takes place inside the click or call that starts it, so results are
 * read straight afterwards, while anything that must happen in the middle of a run is hooked to a
 * log line. Some tests start from the finished run of PairRun, others from the idle window of
 * RunFixture or a bare WindowFixture. No window is shared between tests.
 */
#include "window/process_page.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>

#include "tests/window/pair_run.h"
#include "tests/window/window_fixture.h"
#include "window/main_window.h"

namespace duovex {
namespace {

// With 32 x 24 pixels the channels reach 31 * 8 = 248 and 23 * 8 = 184, so neither spills into the
// next.
unsigned Gradient(int x, int y) { return unsigned(x * 8) << 16 | unsigned(y * 8) << 8 | 0x40; }
// Adds one to each channel, 248 becoming 249 at most, so nothing carries over: the file's bytes
// differ while the picture looks the same.
unsigned GradientTwin(int x, int y) { return Gradient(x, y) + 0x010101; }
// Squares of four pixels: (0, 0) is dark, (4, 0) is white and (4, 4) is dark again.
unsigned Checks(int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xffffff : 0x000080; }

// A home with a few generated pictures in one scanned folder (marked, with subfolders).
struct RunFixture {
  test::WindowFixture fixture{{.options_ini = "[Scanned Folders]\r\nCount=1\r\n"
                                              "Dir1=%HOME%pics\r\nChecked1=1\r\n"}};

  // Shows the window but starts no run, so a test can hook the log before it calls ClickStart.
  RunFixture() {
    fixture.WriteFile("pics/a.bmp", test::MakeBmp(32, 24, Gradient));
    fixture.WriteFile("pics/sub/a copy.bmp", test::MakeBmp(32, 24, GradientTwin));
    fixture.WriteFile("pics/checks.bmp", test::MakeBmp(20, 20, Checks));
    fixture.form().show();
  }

  QPlainTextEdit* memo() { return fixture.Find<QPlainTextEdit>("Memo1"); }
  // Returns the log without its clock text: "T: Comparing Started" becomes ": Comparing Started".
  // A line with another start is kept under a telltale prefix, so a comparison fails and shows it.
  QStringList LogEvents() {
    QStringList events;
    for (const QString& line : memo()->toPlainText().split('\n', Qt::SkipEmptyParts)) {
      events << (line.startsWith('T') ? line.mid(1) : "unexpected clock: " + line);
    }
    return events;
  }
  // Runs action once, when the log first gets a line that ends with event.
  void OnLogEvent(const QString& event, std::function<void()> action) {
    // The flag is shared because the lambda holds copies of its captures. It outlives the first
    // match, so a second run in the same test does not trigger the action again.
    auto done = std::make_shared<bool>(false);
    QObject::connect(memo(), &QPlainTextEdit::textChanged, memo(), [=, this] {
      if (*done || !memo()->toPlainText().trimmed().endsWith(event)) return;
      *done = true;
      // The flag is set before this call since the action may itself add log lines and so bring
      // the handler back in.
      action();
    });
  }
  bool PageEnabled(int index) { return fixture.form().pages().isTabEnabled(index); }
  void ClickStart() { QTest::mouseClick(fixture.Find<QPushButton>("BitBtn9"), Qt::LeftButton); }
};

// The log of one complete run, in order and in the form LogEvents returns.
const QStringList kEightLines = {": Making FileList Started",   ": Making FileList Completed",
                                 ": Loading Files Started",     ": Loading Files Completed",
                                 ": Comparing Started",         ": Comparing Completed",
                                 ": Preparing Results Started", ": Preparing Results Completed"};

}  // namespace

class ProcessPageTest : public QObject {
  Q_OBJECT

 private slots:
  // The closing summary counts the files of each kind: files changed since their records were
  // made are fingerprinted again, unchanged ones are taken from the database, and a file that is
  // no picture counts as failed; the log keeps its eight lines.
  void SummaryCountsHowTheFilesWereTaken() {
    test::PairRun run;
    auto* summary = run.fixture().Find<QLabel>("RunSummary");
    // PairRun's own run has already recorded the six pictures. Moving their times back makes those
    // records out of date, so the first run below fingerprints all six again and the second finds
    // them unchanged.
    const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"a48.bmp", "a40.bmp", "a32.bmp", "b30.bmp", "b20.bmp", "c.bmp"}) {
      std::filesystem::last_write_time(run.Path(name).toStdString(), hour_ago);
    }
    // Brings the files found to seven. It has the first two letters of a BMP but no usable header,
    // and it counts as failed in both runs.
    run.fixture().WriteFile("pics/broken.bmp", "BM not a picture");
    const struct {
      const char* summary;
    } runs[] = {
        {"Last run: 7 files found; 6 fingerprinted, 0 from the database, 1 failed; 4 pairs found"},
        {"Last run: 7 files found; 0 fingerprinted, 6 from the database, 1 failed; 4 pairs found"},
    };
    // The order matters: the second row relies on the records that the first run wrote. Both find
    // 4 pairs, three among the a pictures and one between the b pictures.
    for (const auto& expected : runs) {
      run.fixture().form().process_page().BitBtn9Click();
      QCOMPARE(summary->text(), QString(expected.summary));
      QCOMPARE(summary->toolTip(), summary->text());
      // The loading gauge ends each run at 100 %, which is no count of files for the next run.
      const QString speed = run.fixture().Find<QLabel>("RunSpeed")->text();
      QVERIFY2(speed.isEmpty() || speed.startsWith("7 files in "), qPrintable(speed));
    }
    QStringList events;
    for (const QString& line : run.fixture().Find<QPlainTextEdit>("Memo1")->toPlainText().split(
             '\n', Qt::SkipEmptyParts)) {
      events << line.mid(line.indexOf(": "));
    }
    // The memo also holds the lines of the earlier runs, so only the last eight are compared.
    QCOMPARE(events.mid(events.size() - 8), kEightLines);
  }

  // A run that finds no file says why when a second look at the folders can tell.
  void EmptyRunSaysWhy() {
    const struct {
      const char* name;
      const char* file;
      bool with_subfolders;
      const char* hint;
    } cases[] = {
        {.name = "format switched off",
         .file = "pics/photo.png",
         .with_subfolders = true,
         .hint = "1 file skipped: its format needs \"Also find PNG"},
        {.name = "RAW switched off",
         .file = "pics/IMG_1.CR2",
         .with_subfolders = true,
         .hint = "1 file skipped: its format needs \"Also find camera RAW pictures\" (Options)."},
        {.name = "subfolders off",
         .file = "pics/sub/a.bmp",
         .with_subfolders = false,
         .hint = "0 files: subfolders are not included; 1 file in subfolders"},
        {.name = "nothing to find", .file = "pics/notes.txt", .with_subfolders = true, .hint = ""},
    };
    for (const auto& c : cases) {
      // Only %1 is filled in by arg; %HOME% has no digit after its percent sign and stays for the
      // fixture.
      test::WindowFixture fixture({.options_ini = QString("[New Folders]\r\nCount=1\r\n"
                                                          "Dir1=%HOME%pics\r\nChecked1=%1\r\n")
                                                      .arg(c.with_subfolders ? 1 : 0)});
      // The content need not be a picture, because each case expects the run to find 0 files.
      fixture.WriteFile(c.file, "content");
      fixture.form().process_page().BitBtn9Click();
      const QString summary = fixture.Find<QLabel>("RunSummary")->text();
      QVERIFY2(summary.startsWith("Last run: 0 files found"), qPrintable(summary));
      // Without a hint the summary must stop right after the pair count, so an unwanted
      // explanation fails here.
      if (*c.hint == '\0') {
        QVERIFY2(summary.endsWith("0 pairs found"), qPrintable(summary));
      } else {
        // The inner brackets make a QString first; two plain character pointers could not be
        // added.
        QVERIFY2(summary.contains(c.hint), qPrintable(c.name + (": " + summary)));
      }
    }
  }

  // A long path in the current-operation label neither moves the gauges' column nor widens the
  // window.
  void LongTextsKeepTheProgressColumn() {
    RunFixture run;
    auto* progress = run.fixture.Find<QWidget>("GroupBox3");
    auto* page = run.fixture.Find<QWidget>("TabSheet3");
    run.fixture.form().pages().setCurrentWidget(page);
    // Settles the layout now, so that the sizes taken next are final ones.
    page->layout()->activate();
    const int width = progress->width();
    const QSize window = run.fixture.form().size();
    // The path is 1 + 40 * 22 + 5 = 886 characters long, far wider than the label's room.
    run.fixture.Find<QLabel>("Label9")->setText(
        "/" + QString("very long folder name/").repeated(40) + "a.bmp");
    run.fixture.Find<QLabel>("RunSummary")->setText(QString("a long summary ").repeated(30));
    // The new texts must go through the layout before measuring, or the old sizes would be
    // compared with themselves.
    page->layout()->activate();
    QCOMPARE(progress->width(), width);
    QCOMPARE(run.fixture.form().size(), window);
  }

  // With the garbage folder's extras on, a Delete says on the run's summary line how much it
  // freed; one without them leaves the run's summary alone again.
  void SummarySaysTheSpaceTheLastRemovalFreed() {
    test::PairRun run;
    QLabel* summary = run.fixture().Find<QLabel>("RunSummary");
    const QString after_run = summary->text();
    QVERIFY(after_run.startsWith("Last run: "));
    run.fixture().Find<QCheckBox>("KeepStructureBox")->setChecked(true);
    // BitBtn6 removes the file of the second panel, here a32.bmp, which keeps its pics folder
    // inside Garbage.
    run.ClickRow(run.RowOf("a40.bmp and a32.bmp"));
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn6"), Qt::LeftButton);
    QTRY_VERIFY(summary->text() != after_run);
    QVERIFY(std::filesystem::exists((run.fixture().home() + "Garbage/pics/a32.bmp").toStdString()));
    // A 32 x 24 picture takes 2358 bytes, and 2358 / 1024 is shown as 2.3 KB. Nothing counts as
    // freed yet, since the file was only moved.
    const qint64 size = QFileInfo(run.fixture().home() + "Garbage/pics/a32.bmp").size();
    QCOMPARE(summary->text(),
             after_run + QString(". Last removal: Freed 0 bytes; %1 KB moved to the garbage folder "
                                 "(freed once it is emptied).")
                             .arg(double(size) / 1024, 0, 'f', 1));
    QVERIFY(!summary->text().contains('\n'));

    run.fixture().Find<QCheckBox>("KeepStructureBox")->setChecked(false);
    // Two pairs are left once a32.bmp is gone, so row 0 still exists.
    run.ClickRow(0);
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn6"), Qt::LeftButton);
    QTRY_COMPARE(summary->text(), after_run);
  }

  void StartsIdle() {
    RunFixture run;
    QCOMPARE(run.fixture.Find<QLabel>("Label9")->text(), QString("No operations in progress."));
    QVERIFY(!run.fixture.Find<QPushButton>("BitBtnStop")->isEnabled());
    QVERIFY(run.fixture.Find<QPushButton>("BitBtn9")->isEnabled());
    QVERIFY(run.memo()->isReadOnly());
  }

  void RunLocksTheWindowLogsEightLinesAndEndsOnResults() {
    RunFixture run;
    // Starts on the process page, so that ending on index 3 shows the run itself changed the page.
    run.fixture.form().pages().setCurrentIndex(2);
    // Each default is the opposite of what is expected during a run, so the checks fail if the log
    // line never comes and the action is not run.
    struct {
      bool folders = true, options = true, results = true, about = false, start = true,
           stop = false;
    } during;
    run.OnLogEvent(": Loading Files Started", [&] {
      during = {run.PageEnabled(0),
                run.PageEnabled(1),
                run.PageEnabled(3),
                run.PageEnabled(4),
                run.fixture.Find<QPushButton>("BitBtn9")->isEnabled(),
                run.fixture.Find<QPushButton>("BitBtnStop")->isEnabled()};
    });
    run.ClickStart();

    QVERIFY(!during.folders && !during.options && !during.results);
    QVERIFY(during.about);
    QVERIFY(!during.start && during.stop);
    QCOMPARE(run.LogEvents(), kEightLines);
    // Page 4 is left out because it stayed enabled throughout.
    for (int page : {0, 1, 3}) QVERIFY(run.PageEnabled(page));
    QVERIFY(run.fixture.Find<QPushButton>("BitBtn9")->isEnabled());
    QVERIFY(!run.fixture.Find<QPushButton>("BitBtnStop")->isEnabled());
    for (const char* name : {"Gauge3", "Gauge4"}) {
      auto* gauge = run.fixture.Find<QProgressBar>(name);
      QVERIFY2(gauge->value() == gauge->maximum(), name);
    }
    QCOMPARE(run.fixture.form().pages().currentIndex(), 3);
    QCOMPARE(run.fixture.form().windowTitle(), QString("Done - Duovex"));
    QCOMPARE(run.fixture.Find<QLabel>("Label9")->text(), QString("No operations in progress."));
    QVERIFY(run.fixture.services().errors.isEmpty());

    // A second run appends eight more lines.
    run.ClickStart();
    QCOMPARE(run.LogEvents(), kEightLines + kEightLines);
  }

  void StopEndsTheRunAndLiftsTheLock() {
    RunFixture run;
    // Stops at the first log line, before a file has been collected, which is why the summary says
    // 0 files.
    run.OnLogEvent(": Making FileList Started", [&] {
      QTest::mouseClick(run.fixture.Find<QPushButton>("BitBtnStop"), Qt::LeftButton);
    });
    run.ClickStart();
    QVERIFY(run.LogEvents().last() == ": Process Stopped");
    QVERIFY(!run.LogEvents().contains(": Preparing Results Completed"));
    for (int page : {0, 1, 3}) QVERIFY(run.PageEnabled(page));
    QVERIFY(run.fixture.Find<QPushButton>("BitBtn9")->isEnabled());
    QVERIFY(!run.fixture.Find<QPushButton>("BitBtnStop")->isEnabled());
    // A request left standing would also stop the next run, which is started below.
    QVERIFY(!run.fixture.app().status.CancelRequested());
    QCOMPARE(run.fixture.Find<QLabel>("RunSummary")->text(),
             QString("Last run stopped: 0 files collected"));
    // The Results page says why its list is empty.
    QCOMPARE(run.fixture.Find<QLabel>("RunNote")->text(),
             QString("The last run was stopped before it finished."));

    // The next run is not affected by the earlier stop, and the note goes with the old list.
    run.ClickStart();
    // The stopped run's lines come first in the memo, so the new run is judged by its last eight.
    QCOMPARE(run.LogEvents().mid(run.LogEvents().size() - 8), kEightLines);
    QVERIFY(run.fixture.Find<QLabel>("RunNote")->text().isEmpty());
    QVERIFY2(run.fixture.Find<QLabel>("RunSummary")->text().startsWith("Last run: "),
             qPrintable(run.fixture.Find<QLabel>("RunSummary")->text()));
    // Three files are too few to time: the count starts at the first file seen.
    QVERIFY2(!run.fixture.Find<QLabel>("RunSpeed")->text().contains("left"),
             qPrintable(run.fixture.Find<QLabel>("RunSpeed")->text()));
  }

  void ClosingDuringARunStopsItThenCloses() {
    RunFixture run;
    // Stays false if the hook never fires, so the check after the run also proves that the close
    // was tried.
    bool open_inside_run = false;
    run.OnLogEvent(": Making FileList Started", [&] {
      run.fixture.form().close();
      open_inside_run = run.fixture.form().isVisible();
    });
    run.ClickStart();
    QVERIFY(open_inside_run);  // the close waits for the run
    QCOMPARE(run.LogEvents().last(), QString(": Process Stopped"));
    QVERIFY(!run.fixture.form().isVisible());
    // Must come before the setting is read, because the settings are saved on the way down.
    run.fixture.ShutDown();  // FormDestroy, CloseDatabase and SaveSettings still run
    QVERIFY(!run.fixture.SavedSetting("Difference").isEmpty());
  }
};

// Returns qExec's result, which is 0 when every test passed.
int RunProcessPageTest(int argc, char** argv) {
  ProcessPageTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "process_page_test.moc"
