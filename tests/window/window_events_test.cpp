/*
 * Calls the WindowEvents notifications directly, in place of the engine, and checks what the
 * widgets show afterwards. Tests that need widgets build a WindowFixture, whose events object is
 * already tied to a live form, and look the widgets up by object name. Two tests build
 * WindowEvents on scripted services alone, to see how it behaves with no form and how it spaces
 * out event processing. The filter test calls a plain function and needs neither. No state is
 * shared between the tests.
 */
#include "window/window_events.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "core/result_rows.h"
#include "tests/window/window_fixture.h"
#include "ui/desktop_services.h"
#include "ui/list_box.h"

namespace duovex {

class WindowEventsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt draws a QProgressBar whose range is 0 to 0 as a busy animation, so a total of 0 has to
  // become a maximum of 1 with the value held at 0, even though done is 5 here. The second event,
  // 50 of 200, checks that the real range returns afterwards.
  void GaugeWithMaximumZeroStaysEmptyInsteadOfBusy() {
    test::WindowFixture fixture;
    auto* gauge = fixture.Find<QProgressBar>("Gauge1");
    ProgressEvent event;
    event.phase = Phase::kFileList;
    event.done = 5;
    event.total = 0;
    fixture.events().Progress(event);
    QCOMPARE(gauge->maximum(), 1);
    QCOMPARE(gauge->value(), 0);
    event.done = 50;
    event.total = 200;
    fixture.events().Progress(event);
    QCOMPARE(gauge->maximum(), 200);
    QCOMPARE(gauge->value(), 50);
  }

  // A QLabel left on Qt's automatic text format would render a file name that looks like HTML,
  // hiding its tags. The test therefore checks the format as well as the text. The title's 50%
  // comes from 1 done of 2.
  void TextsAreShownAsPlainText() {
    test::WindowFixture fixture;
    auto* label = fixture.Find<QLabel>("Label9");
    ProgressEvent event;
    event.phase = Phase::kLoading;
    event.done = 1;
    event.total = 2;
    event.current_file = "<b>/photos/<i>x</i>.jpg</b>";
    event.advanced = true;
    fixture.events().Progress(event);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QString("1 of 2 Loading...  <b>/photos/<i>x</i>.jpg</b>"));
    QCOMPARE(fixture.form().windowTitle(), QString("50% Loading - Duovex"));
    // A new step replaces the whole label, so nothing of the previous file name may remain.
    fixture.events().StepStarted(Step::kComparing);
    QCOMPARE(label->text(), QString("Comparing..."));
    event.current_file = "F\xc3\xbc\xc3\x9f.jpg";  // UTF-8 bytes
    fixture.events().Progress(event);
    QCOMPARE(label->text(), QString::fromUtf8("1 of 2 Loading...  F\xc3\xbc\xc3\x9f.jpg"));
    fixture.events().DatabaseSize(1023);
    QCOMPARE(fixture.Find<QLabel>("Label54")->text(), QString("DataBase Size: 1023 bytes"));
  }

  void LogLinesAreAppendedWithoutTheirLineEnds() {
    test::WindowFixture fixture;
    auto* memo = fixture.Find<QPlainTextEdit>("Memo1");
    // Start-up may already have logged something; clearing leaves just the two lines below to
    // compare.
    memo->clear();
    fixture.events().LogLine("T: Comparing Started\r\n");
    fixture.events().LogLine("T: Comparing Completed\r\n");
    QCOMPARE(memo->toPlainText(), QString("T: Comparing Started\nT: Comparing Completed"));
  }

  // The row the list shows selected, -1 for none.
  static int Shown(const ListBox& list) { return list.SelectedRow(); }

  // The list is a view of the engine's rows: each change is made to them first, then reported.
  void ListSelectionFollowsDeletions() {
    test::WindowFixture fixture;
    WindowEvents& events = fixture.events();
    auto* list = fixture.Find<ListBox>("ListBox1");
    ResultRows& rows = fixture.app().sets.rows;
    // What the engine holds selected after each change; the view following a change must not
    // move it (the user's selections are the only ones that come back).
    int engine_selected = -1;
    int moved_by_view = 0;
    // By the time the view's selection changes, engine_selected already holds the engine's new
    // value. A difference therefore means that the view wrote a selection of its own back into the
    // rows.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, [&] {
      if (rows.Selected() != engine_selected) ++moved_by_view;
    });
    // Keeps the engine's order: change the rows, note their selection, then report. A selection is
    // reported as the rows hold it, not as it was asked for, so asking for row 7 passes on
    // whatever Select made of it. A failing QCOMPARE in here leaves only the lambda; the test is
    // marked failed but goes on.
    const auto change = [&](RowsChange kind, int row) {
      if (kind == RowsChange::kRemoved) rows.Remove(row);
      if (kind == RowsChange::kSelected) rows.Select(row);
      engine_selected = rows.Selected();
      events.RowsChanged(rows, kind, kind == RowsChange::kSelected ? rows.Selected() : row);
      QCOMPARE(rows.Selected(), engine_selected);
    };
    for (const char* line : {"a", "b", "c", "d"}) rows.Add(line);
    change(RowsChange::kReset, -1);
    QCOMPARE(list->count(), 4);
    QCOMPARE(Shown(*list), -1);

    // Row 2 is "c". Removing "a" leaves b, c, d with "c" at row 1, and removing that row leaves b,
    // d with no selection.
    change(RowsChange::kSelected, 2);
    change(RowsChange::kRemoved, 0);  // above the selection: it moves up
    QCOMPARE(Shown(*list), 1);
    QCOMPARE(list->model()->index(1, 0).data().toString(), QString("c"));

    change(RowsChange::kRemoved, 1);  // the selected row: nothing stays selected
    QCOMPARE(Shown(*list), -1);
    QCOMPARE(list->count(), 2);

    // With two rows left, 7 is out of range: selecting it must clear the selection, and removing
    // it must leave both rows in place.
    change(RowsChange::kSelected, 7);  // outside the list
    QCOMPARE(Shown(*list), -1);
    change(RowsChange::kRemoved, 7);
    QCOMPARE(list->count(), 2);
    rows.Clear();
    change(RowsChange::kReset, -1);
    QCOMPARE(list->count(), 0);
    // The engine's own changes never come back as a selection of the user's.
    QCOMPARE(moved_by_view, 0);
  }

  // Each case names the tabs that are locked during the activity and the page shown during and
  // after it. A fresh fixture per case keeps one case's locks and current page out of the next.
  void BusyLocksThePagesAndIdleGivesThemBack() {
    struct Case {
      Activity activity;
      std::vector<int> locked_tabs;
      bool locks_start;
      int page_while_busy;  // -1: stays
      int page_after;
    };
    const Case cases[] = {
        {Activity::kScan, {kFoldersPage, kOptionsPage, kResultsPage}, true, -1, kResultsPage},
        {Activity::kLoadResults,
         {kFoldersPage, kOptionsPage, kResultsPage},
         true,
         kProcessPage,
         kProcessPage},
        {Activity::kAutoDelete,
         {kFoldersPage, kOptionsPage, kProcessPage, kResultsPage},
         false,
         -1,
         kResultsPage},
    };
    for (const Case& c : cases) {
      test::WindowFixture fixture;
      QTabWidget& pages = fixture.form().pages();
      auto* start = fixture.Find<QPushButton>("BitBtn9");
      // No case locks the About page. Qt leaves a current tab that becomes disabled, so starting
      // on a lockable page would mix Qt's own page change with the one made by Busy.
      pages.setCurrentIndex(kAboutPage);
      fixture.events().Busy(c.activity);
      for (int tab = 0; tab < pages.count(); ++tab) {
        const bool locked =
            std::find(c.locked_tabs.begin(), c.locked_tabs.end(), tab) != c.locked_tabs.end();
        QCOMPARE(pages.isTabEnabled(tab), !locked);
      }
      // Disabled on its own, not only with its page.
      QCOMPARE(start->testAttribute(Qt::WA_ForceDisabled), c.locks_start);
      QCOMPARE(pages.currentIndex(), c.page_while_busy < 0 ? kAboutPage : c.page_while_busy);
      fixture.events().Idle(c.activity);
      for (int tab = 0; tab < pages.count(); ++tab) QVERIFY(pages.isTabEnabled(tab));
      QVERIFY(start->isEnabled());
      QCOMPARE(pages.currentIndex(), c.page_after);
    }
  }

  // No form is ever built on these events, so each call must cope without widgets. The failure
  // still has to reach the user, and it does so through the services.
  void WithoutAWindowOnlyTheErrorReportActs() {
    test::ScriptedServices services;
    WindowEvents events(services);
    events.StepStarted(Step::kComparing);
    ProgressEvent event;
    events.Progress(event);
    events.RowsChanged(ResultRows{}, RowsChange::kSelected, 0);
    events.PairToShow(0);
    events.Failed("Unable to create /x/Data: Permission denied");
    QCOMPARE(services.errors, QStringList{"Unable to create /x/Data: Permission denied"});
  }

  void MessagesAreProcessedAtMostOncePer20Ms() {
    test::ScriptedServices services;
    WindowEvents events(services);
    QObject target;
    using namespace std::chrono_literals;
    // The clock starts at zero, so the first call happens at time zero as well. It must process
    // even so, which a last-processed time that simply began at zero would prevent.
    std::chrono::steady_clock::time_point now{};
    // The clock reads now by reference, so adding to now moves time on without any real waiting.
    events.SetClock([&] { return now; });
    int handled = 0;
    bool pending = false;
    // Keeps one queued call waiting for the event loop.
    auto post = [&] {
      // At most one call is queued at a time, so each round of processing raises handled by
      // exactly one. The call left waiting at 19 ms is the one handled at 20 ms.
      if (pending) return;
      pending = true;
      QMetaObject::invokeMethod(
          &target,
          [&] {
            pending = false;
            ++handled;
          },
          Qt::QueuedConnection);
    };
    const struct {
      std::chrono::milliseconds advance;
      int handled_after;
    } steps[] = {
        {.advance = 0ms, .handled_after = 1},   // the first call always processes
        {.advance = 19ms, .handled_after = 1},  // too soon: the queued call waits
        {.advance = 1ms, .handled_after = 2},   // 20 ms after the last processing
        {.advance = 5ms, .handled_after = 2},  {.advance = 100ms, .handled_after = 3},
    };
    // The calls fall at 0, 19, 20, 25 and 125 ms. Processing happens at 0, 20 and 125; at 25 only
    // 5 ms have passed since the last round.
    for (const auto& step : steps) {
      now += step.advance;
      post();
      events.ProcessMessages();
      QCOMPARE(handled, step.handled_after);
    }
  }

  // "*.bmp" is already lower case and is not doubled, while "*.JPG" gains "*.jpg". The pattern
  // list in the first description's parentheses is replaced, not repeated.
  void ResultsFilterBecomesAQtFilterThatAlsoMatchesLowerCase() {
    QCOMPARE(QtFileFilter("Results files (*.RSL)|*.RSL"), QString("Results files (*.RSL *.rsl)"));
    QCOMPARE(QtFileFilter("Pictures|*.bmp;*.JPG"), QString("Pictures (*.bmp *.JPG *.jpg)"));
  }
};

int RunWindowEventsTest(int argc, char** argv) {
  WindowEventsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "window_events_test.moc"
