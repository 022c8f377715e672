#include "window/run_speed.h"

#include <QTest>

namespace duovex {

class RunSpeedTest : public QObject {
  Q_OBJECT

 private slots:
  void LoadingSpeedPromisesOnlyWhatItMeasured() {
    const struct {
      int done, total;
      double seconds;
      const char* text;
    } cases[] = {
        {.done = 0, .total = 100, .seconds = 3.0, .text = ""},  // nothing done yet
        {.done = 10, .total = 0, .seconds = 3.0, .text = ""},
        {.done = 5, .total = 100, .seconds = 0.0, .text = ""},
        {.done = 10, .total = 100, .seconds = 4.0,
         .text = "2.5 files per second, about 36 s left"},
        {.done = 600, .total = 4400, .seconds = 20.0,
         .text = "30 files per second, about 2 min 7 s left"},
        {.done = 1, .total = 100000, .seconds = 2.0,
         .text = "0.5 files per second, about 55 h 33 min left"},
        {.done = 300, .total = 300, .seconds = 12.0,
         .text = "300 files in 12 s, 25 files per second"},
    };
    for (const auto& c : cases) {
      QCOMPARE(LoadingSpeedText(c.done, c.total, c.seconds), QString(c.text));
    }
  }

  void SummaryNamesTheOutcome() {
    QCOMPARE(RunSummaryText(RunOutcome::kCompleted, 6, 4),
             QString("Last run: 6 files, 4 pairs found"));
    QCOMPARE(RunSummaryText(RunOutcome::kStopped, 2, 0),
             QString("Last run stopped: 2 files collected"));
    QCOMPARE(RunSummaryText(RunOutcome::kFailed, 0, 0),
             QString("Last run failed: 0 files collected"));
  }
};

int RunRunSpeedTest(int argc, char** argv) {
  RunSpeedTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "run_speed_test.moc"
