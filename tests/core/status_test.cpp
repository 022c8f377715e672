#include "core/status.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "tests/support/recording_toolkit.h"

namespace duovex {
namespace {

TEST(Status, GaugeClampsAndPercentTruncates) {
  RecordingToolkit toolkit;
  Status status(toolkit);
  status.SetCurrentGauge(Control::Gauge2);
  status.SetMaximum(3);
  status.SetProgress(1);
  EXPECT_EQ(status.Percent(), 33);
  status.AddProgress(10);
  EXPECT_EQ(status.Progress(), 3);
  status.SetProgress(-4);
  EXPECT_EQ(status.Progress(), 0);
  status.SetProgress(3);
  status.SetMaximum(2);  // a larger progress drops to the new maximum
  EXPECT_EQ(status.Progress(), 2);
  status.SetMaximum(0);
  EXPECT_EQ(status.Percent(), 0);
  EXPECT_EQ(toolkit.gauges[Control::Gauge2].maximum, 0);
}

TEST(Status, LogLineIsClockTextEventAndCrLf) {
  RecordingToolkit toolkit;
  Status status(toolkit);
  status.SetClockText([] { return std::string("14.12.2026 06:44:26"); });
  status.Log(": Comparing Started");
  status.Log(": Comparing Completed");
  const std::string expected =
      "14.12.2026 06:44:26: Comparing Started\r\n14.12.2026 06:44:26: Comparing Completed\r\n";
  EXPECT_EQ(status.log_text(), expected);
  EXPECT_EQ(toolkit.log, expected);
}

TEST(Status, ShowProgressTextSetsCaptionHintAndTray) {
  RecordingToolkit toolkit;
  Status status(toolkit);
  status.ReportProgressText("37% Loading", "37%");
  EXPECT_EQ(toolkit.caption, "37% Loading - Duovex");
  EXPECT_EQ(toolkit.tray_hint, "37% Loading - Duovex");
  EXPECT_EQ(toolkit.tray_text, "37%");
  EXPECT_TRUE(toolkit.tray_framed);
  status.ShowProgressText("Done", "");
  EXPECT_EQ(toolkit.caption, "Done - Duovex");
  EXPECT_EQ(toolkit.tray_text, "");
  EXPECT_FALSE(toolkit.tray_framed);
}

TEST(Status, CancellationIsNotAnError) {
  RecordingToolkit toolkit;
  Status status(toolkit);
  EXPECT_NO_THROW(status.ThrowIfCancelled());
  status.RequestCancel();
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
