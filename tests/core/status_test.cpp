/*
 * Drives a Status through phases, progress, log lines and a cancel request, then checks its
 * getters and what the RecordingObserver was told. The observer is created first because Status
 * takes it at construction. Tests of the gauge and captions choose a phase before setting its
 * maximum.
 */
#include "core/status.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

TEST(Status, GaugeClampsAndPercentTruncates) {
  RecordingObserver observer;
  Status status(observer);
  status.SetCurrentPhase(Phase::kLoading);
  status.SetMaximum(3);
  status.SetProgress(1);
  EXPECT_EQ(status.Percent(), 33);
  // 1 + 10 would be 11, past the maximum of 3, so the progress stops at 3.
  status.AddProgress(10);
  EXPECT_EQ(status.Progress(), 3);
  status.SetProgress(-4);
  EXPECT_EQ(status.Progress(), 0);
  status.SetProgress(3);
  status.SetMaximum(2);  // a larger progress drops to the new maximum
  EXPECT_EQ(status.Progress(), 2);
  // With a maximum of zero there is no ratio to take, so Percent must answer 0 rather than divide.
  status.SetMaximum(0);
  EXPECT_EQ(status.Percent(), 0);
  EXPECT_EQ(observer.gauges[Phase::kLoading].maximum, 0);
}

TEST(Status, LogLineIsClockTextEventAndCrLf) {
  RecordingObserver observer;
  Status status(observer);
  // A fixed clock text makes the log predictable. The event brings its own ": ", so Log puts only
  // the clock text before it and CR LF after it.
  status.SetClockText([] { return std::string("14.12.2026 06:44:26"); });
  status.Log(": Comparing Started");
  status.Log(": Comparing Completed");
  const std::string expected =
      "14.12.2026 06:44:26: Comparing Started\r\n14.12.2026 06:44:26: Comparing Completed\r\n";
  EXPECT_EQ(status.log_text(), expected);
  EXPECT_EQ(observer.log, expected);
}

TEST(Status, AdvanceReportsTheTextsOfCaptionHintAndTray) {
  RecordingObserver observer;
  Status status(observer);
  status.StartPhase(Phase::kLoading);
  status.SetMaximum(100);
  EXPECT_EQ(observer.caption, "");  // setting the scale up announces nothing
  status.Advance(37, "/p/a.jpg");
  EXPECT_EQ(observer.caption, "37% Loading - Duovex");
  EXPECT_EQ(observer.tray_hint, "37% Loading - Duovex");
  EXPECT_EQ(observer.tray_text, "37%");
  EXPECT_TRUE(observer.tray_framed);
  EXPECT_EQ(observer.operation, "37 of 100 Loading...  /p/a.jpg");
  status.StartPhase(Phase::kComparing);
  status.SetMaximum(100);
  // The new phase counts from zero again: one step of 100 gives 1%, not 38%.
  status.AdvanceBy(1);
  EXPECT_EQ(observer.caption, "1% Comparing - Duovex");
  EXPECT_EQ(observer.operation, "37 of 100 Loading...  /p/a.jpg");  // comparing names no file
  // The end of the run is reported to the observer directly, without passing through status.
  observer.RunEnded(RunOutcome::kCompleted);
  EXPECT_EQ(observer.caption, "Done - Duovex");
  EXPECT_EQ(observer.tray_text, "");
  EXPECT_FALSE(observer.tray_framed);
  EXPECT_EQ(observer.phases_started, (std::vector<Phase>{Phase::kLoading, Phase::kComparing}));
}

TEST(Status, CancellationIsNotAnError) {
  RecordingObserver observer;
  Status status(observer);
  EXPECT_NO_THROW(status.ThrowIfCancelled());
  status.RequestCancel();
  // The Error handler stands first on purpose: if Cancelled were derived from Error, that handler
  // would take it and fail the test.
  try {
    status.ThrowIfCancelled();
    FAIL() << "expected Cancelled";
  } catch (const Error&) {
    FAIL() << "Cancelled must not be caught as Error";
  } catch (const Cancelled&) {
  }
}

}  // namespace
}  // namespace duovex
