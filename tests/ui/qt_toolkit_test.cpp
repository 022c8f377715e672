/*
 * Drives a QtToolkit against real Qt widgets and checks what they show afterwards. Host builds a
 * window with named widgets and attaches the toolkit to it; most tests then call the toolkit and
 * read the widget directly. One test leaves the toolkit unattached to check that only error
 * reports get through, and another replaces its clock so that time moves by hand.
 */
#include "ui/qt_toolkit.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "tests/window/window_fixture.h"
#include "ui/desktop_services.h"

namespace duovex {
namespace {

// A window with one widget of each kind the toolkit drives, under the engine's names.
struct Host {
  // Members are destroyed in reverse order, so the toolkit goes before the services it was given
  // and before this window, which deletes its child widgets.
  QWidget window;
  QTabWidget* pages = new QTabWidget(&window);
  // The two pages start without a parent; addTab in the constructor hands them to the tab widget,
  // which then owns them.
  QWidget* folders = new QWidget;
  QWidget* process = new QWidget;
  QProgressBar* gauge = new QProgressBar(process);
  QLabel* label = new QLabel(process);
  QGroupBox* group = new QGroupBox(process);
  QPlainTextEdit* memo = new QPlainTextEdit(process);
  QListWidget* list = new QListWidget(process);
  test::ScriptedServices services;
  QtToolkit toolkit{services};

  Host() {
    // Attach receives the window and not the single widgets, so the names are set and the pages
    // added before it is called.
    pages->setObjectName("PageControl1");
    folders->setObjectName("TabSheet1");
    process->setObjectName("TabSheet3");
    pages->addTab(folders, "Folders");
    pages->addTab(process, "Process");
    gauge->setObjectName("Gauge1");
    label->setObjectName("Label9");
    group->setObjectName("GroupBox5");
    memo->setObjectName("Memo1");
    list->setObjectName("ListBox1");
    toolkit.Attach(&window, nullptr);
  }
};

}  // namespace

class QtToolkitTest : public QObject {
  Q_OBJECT

 private slots:
  void GaugeWithMaximumZeroStaysEmptyInsteadOfBusy() {
    Host host;
    host.toolkit.ShowGauge(Control::Gauge1, 5, 0);
    // Equal minimum and maximum would turn the bar into a busy indicator.
    QVERIFY(host.gauge->maximum() > host.gauge->minimum());
    // The 5 passed with a maximum of 0 must not show up as progress.
    QCOMPARE(host.gauge->value(), 0);
    // A usable maximum afterwards must restore both range and value, so the zero case leaves
    // nothing behind.
    host.toolkit.ShowGauge(Control::Gauge1, 50, 200);
    QCOMPARE(host.gauge->maximum(), 200);
    QCOMPARE(host.gauge->value(), 50);
  }

  void TextsAreShownAsPlainText() {
    Host host;
    host.toolkit.SetText(Control::Label9, "<b>/photos/<i>x</i>.jpg</b>");
    // text() returns the raw string in either mode, so the format is checked too: QLabel's default
    // would detect the tags and render them.
    QCOMPARE(host.label->textFormat(), Qt::PlainText);
    QCOMPARE(host.label->text(), QString("<b>/photos/<i>x</i>.jpg</b>"));
    host.toolkit.SetText(Control::GroupBox5, "Best File: File1");
    QCOMPARE(host.group->title(), QString("Best File: File1"));
    host.toolkit.SetText(Control::Label9, "F\xc3\xbc\xc3\x9f.jpg");  // UTF-8 bytes
    // The string is 9 bytes but 7 characters; reading it byte by byte would show 9.
    QCOMPARE(host.label->text(), QString::fromUtf8("F\xc3\xbc\xc3\x9f.jpg"));
  }

  void LogLinesAreAppendedWithoutTheirLineEnds() {
    Host host;
    host.toolkit.AppendLog("T: Comparing Started\r\n");
    host.toolkit.AppendLog("T: Comparing Completed\r\n");
    // The memo puts each appended text in its own block and toPlainText joins blocks with \n, so a
    // line end left in the text would show up as an extra line.
    QCOMPARE(host.memo->toPlainText(), QString("T: Comparing Started\nT: Comparing Completed"));
  }

  // The row the list widget shows selected, -1 for none.
  static int Shown(const QListWidget& list) {
    // A list widget can have a current row that is not selected, so both are checked before a row
    // counts as shown.
    const int row = list.currentRow();
    return row >= 0 && list.item(row)->isSelected() ? row : -1;
  }

  void ListSelectionFollowsDeletions() {
    Host host;
    int signals_seen = 0;
    // Connected before the first ListAdd, so the final count covers the additions, selections,
    // deletions and the clearing below.
    connect(host.list, &QListWidget::itemSelectionChanged, [&] { ++signals_seen; });
    for (const char* line : {"a", "b", "c", "d"}) host.toolkit.ListAdd(line);
    QCOMPARE(host.list->count(), 4);
    QCOMPARE(Shown(*host.list), -1);

    host.toolkit.ListSelect(2);
    host.toolkit.ListDelete(0);  // a row above the selection: the selection moves up with it
    QCOMPARE(Shown(*host.list), 1);
    QCOMPARE(host.list->item(1)->text(), QString("c"));

    // Row 1 holds "c" after the deletion above. The selection must not slide on to "d", which
    // takes over that row.
    host.toolkit.ListDelete(1);  // the selected row: nothing stays selected
    QCOMPARE(Shown(*host.list), -1);
    QCOMPARE(host.list->count(), 2);

    host.toolkit.ListSelect(7);  // outside the list
    QCOMPARE(Shown(*host.list), -1);
    // Two rows remain, so index 7 matches none and the count stays at 2.
    host.toolkit.ListDelete(7);
    QCOMPARE(host.list->count(), 2);
    host.toolkit.ListClear();
    QCOMPARE(host.list->count(), 0);
    // The engine's own changes never come back as the user's selection.
    QCOMPARE(signals_seen, 0);
  }

  void DisablingAPageDisablesItsTab() {
    Host host;
    // TabSheet1 was added first and is therefore tab 0; page 1 further down is TabSheet3. The tab
    // and the page widget are checked separately.
    host.toolkit.SetEnabled(Control::TabSheet1, false);
    QVERIFY(!host.pages->isTabEnabled(0));
    QVERIFY(!host.folders->isEnabled());
    host.toolkit.SetEnabled(Control::TabSheet1, true);
    QVERIFY(host.pages->isTabEnabled(0));
    host.toolkit.SetActivePage(1);
    QCOMPARE(host.pages->currentIndex(), 1);
  }

  void WithoutAWindowOnlyTheErrorReportActs() {
    test::ScriptedServices services;
    QtToolkit toolkit(services);
    // Attach was not called, so these four calls have no widget to act on and pass by returning.
    // The error report needs only the services.
    toolkit.SetText(Control::Label9, "x");
    toolkit.ShowGauge(Control::Gauge1, 1, 2);
    toolkit.ListAdd("x");
    toolkit.ListSelect(0);
    toolkit.ReportError("Unable to create /x/Data: Permission denied");
    QCOMPARE(services.errors, QStringList{"Unable to create /x/Data: Permission denied"});
  }

  void MessagesAreProcessedAtMostOncePer20Ms() {
    Host host;
    using namespace std::chrono_literals;
    // The clock starts at its zero value, where the first call must still process: a toolkit that
    // took zero as the time of its last processing would wait here.
    std::chrono::steady_clock::time_point now{};
    host.toolkit.SetClock([&] { return now; });
    int handled = 0;
    bool pending = false;
    // Keeps one queued call waiting for the event loop.
    auto post = [&] {
      // At most one call is queued at a time, so each round of processing raises handled by
      // exactly one. Without this, the call left waiting at 19 ms would be joined by a second and
      // the next count would be 3 instead of 2.
      if (pending) return;
      pending = true;
      QMetaObject::invokeMethod(
          &host.window,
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
    // The advances add up to 0, 19, 20, 25 and 125 ms. Processing happens at 0, 20 and 125; at 25
    // only 5 ms have passed since the last one.
    for (const auto& step : steps) {
      now += step.advance;
      post();
      host.toolkit.ProcessMessages();
      QCOMPARE(handled, step.handled_after);
    }
  }

  void ResultsFilterBecomesAQtFilterThatAlsoMatchesLowerCase() {
    // The part after the bar supplies the patterns and replaces those already in the label's
    // brackets. A lower-case twin is added only where it differs: *.JPG gains *.jpg, while *.bmp
    // stays single.
    QCOMPARE(QtFileFilter("Results files (*.RSL)|*.RSL"), QString("Results files (*.RSL *.rsl)"));
    QCOMPARE(QtFileFilter("Pictures|*.bmp;*.JPG"), QString("Pictures (*.bmp *.JPG *.jpg)"));
  }
};

int RunQtToolkitTest(int argc, char** argv) {
  QtToolkitTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "qt_toolkit_test.moc"
