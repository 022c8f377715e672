/*
 * Checks the sentences that tell the user about a run: speed and time left during loading, the
 * closing speed line and the last run's summary. The functions take plain numbers, so the tests
 * need neither a window nor a clock.
 */
#include "window/run_speed.h"

#include <QTest>

namespace duovex {

class RunSpeedTest : public QObject {
  Q_OBJECT

 private slots:
  // The time left is (total - done) / rate: 600 files in 20 s give 30 per second, so the other
  // 3800 take 126.7 s, rounded to 2 min 7 s. The 55 h 33 min case is 99999 files at 0.5 per
  // second, 199998 s with the seconds dropped. A zero in any input gives no text.
  void LoadingSpeedPromisesOnlyWhatItMeasured() {
    const struct {
      int done, total;
      double seconds;
      const char* text;
    } cases[] = {
        {.done = 0, .total = 100, .seconds = 3.0, .text = ""},  // nothing done yet
        {.done = 10, .total = 0, .seconds = 3.0, .text = ""},
        {.done = 5, .total = 100, .seconds = 0.0, .text = ""},
        {.done = 10, .total = 100, .seconds = 4.0, .text = "2.5 files per second, about 36 s left"},
        {.done = 600,
         .total = 4400,
         .seconds = 20.0,
         .text = "30 files per second, about 2 min 7 s left"},
        {.done = 1,
         .total = 100000,
         .seconds = 2.0,
         .text = "0.5 files per second, about 55 h 33 min left"},
        {.done = 300,
         .total = 300,
         .seconds = 12.0,
         .text = "300 files in 12 s, 25 files per second"},
    };
    for (const auto& c : cases) {
      QCOMPARE(LoadingSpeedText(c.done, c.total, c.seconds), QString(c.text));
    }
    // All files, at the rate of those timed.
    QCOMPARE(LoadingDoneText(4269, 4268, 20.0),
             QString("4269 files in 20 s, 213 files per second"));
    // With no file timed there is no rate to state.
    QCOMPARE(LoadingDoneText(4269, 0, 20.0), QString());
  }

  void SummaryNamesTheOutcome() {
    const RunCounts counts{
        .files_found = 9, .loading = {.fingerprinted = 5, .reused = 3, .failed = 1}, .pairs = 4};
    // The stopped and failed texts give just the files collected.
    const struct {
      RunOutcome outcome;
      RunCounts counts;
      const char* text;
    } cases[] = {
        {.outcome = RunOutcome::kCompleted,
         .counts = counts,
         .text = "Last run: 9 files found; 5 fingerprinted, 3 from the database, 1 failed; "
                 "4 pairs found"},
        {.outcome = RunOutcome::kStopped,
         .counts = {.files_found = 2, .loading = {}, .pairs = 0},
         .text = "Last run stopped: 2 files collected"},
        {.outcome = RunOutcome::kFailed,
         .counts = {},
         .text = "Last run failed: 0 files collected"},
    };
    for (const auto& c : cases) QCOMPARE(RunSummaryText(c.outcome, c.counts), QString(c.text));
  }
};

int RunRunSpeedTest(int argc, char** argv) {
  RunSpeedTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "run_speed_test.moc"
