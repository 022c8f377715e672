#include "app/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/app/started_application.h"
#include "tests/support/recording_toolkit.h"

namespace duovex {
namespace {

std::vector<std::string> LogEvents(const std::string& log) {
  // Every line is "<clock>" + event + CR LF; the test clock is "T".
  std::vector<std::string> events;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    EXPECT_EQ(line.rfind("T", 0), 0u);
    events.push_back(line.substr(1));
  }
  return events;
}

using Fixture = test::StartedApplication;

TEST(Pipeline, EmptyRunWritesEightLogLinesAndEndsOnResults) {
  Fixture f;
  EXPECT_EQ(RunScan(f.app), RunOutcome::kCompleted);
  const std::vector<std::string> expected = {
      ": Making FileList Started",   ": Making FileList Completed",  ": Loading Files Started",
      ": Loading Files Completed",   ": Comparing Started",          ": Comparing Completed",
      ": Preparing Results Started", ": Preparing Results Completed"};
  EXPECT_EQ(LogEvents(f.toolkit.log), expected);
  EXPECT_EQ(f.toolkit.active_page, kResultsPage);
  EXPECT_EQ(f.toolkit.caption, "Done - Duovex");
  EXPECT_EQ(f.toolkit.Text(Control::Label9), "No operations in progress.");
  EXPECT_EQ(f.toolkit.gauges[Control::Gauge3].progress, 100);
  for (Control c : {Control::TabSheet1, Control::TabSheet6, Control::TabSheet4, Control::BitBtn9}) {
    EXPECT_TRUE(f.toolkit.IsEnabled(c)) << ControlName(c);
  }
  EXPECT_FALSE(f.toolkit.IsEnabled(Control::BitBtnStop));
  EXPECT_TRUE(f.toolkit.errors.empty());

  // A second run appends exactly eight more lines.
  RunScan(f.app);
  EXPECT_EQ(LogEvents(f.toolkit.log).size(), 16u);
}

TEST(Pipeline, LockIsSetInOrderDuringTheRunAndLiftedAfter) {
  Fixture f;
  RunScan(f.app);
  const std::vector<std::string> expected = {
      "BitBtn9=0",    "TabSheet1=0", "TabSheet6=0", "TabSheet4=0", "BitBtnStop=1",
      "BitBtnStop=0", "TabSheet1=1", "TabSheet6=1", "TabSheet4=1", "BitBtn9=1"};
  EXPECT_EQ(f.toolkit.enable_events, expected);
}

TEST(Pipeline, FailedPhaseIsReportedAndStillLiftsTheLock) {
  Fixture f;
  // The final save of the loading phase cannot write once Data/ has turned into a file.
  std::filesystem::rename(f.home.path() + "Data", f.home.path() + "Data.moved");
  f.home.Write("Data", "not a folder");
  EXPECT_EQ(RunScan(f.app), RunOutcome::kFailed);
  ASSERT_EQ(f.toolkit.errors.size(), 1u);
  for (Control c : {Control::TabSheet1, Control::TabSheet6, Control::TabSheet4, Control::BitBtn9}) {
    EXPECT_TRUE(f.toolkit.IsEnabled(c)) << ControlName(c);
  }
  EXPECT_FALSE(f.toolkit.IsEnabled(Control::BitBtnStop));
  EXPECT_EQ(f.toolkit.active_page, kResultsPage);
  const std::vector<std::string> events = LogEvents(f.toolkit.log);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), ": Loading Files Started");
}

TEST(Pipeline, StopRequestedDuringTheWalkEndsTheRunAndLogsIt) {
  Fixture f;
  for (int i = 0; i < 3; ++i) f.home.Write("pics/sub" + std::to_string(i) + "/a.jpg", "x");
  f.app.fresh.Add(f.home.path() + "pics", true);
  f.toolkit.on_process_messages = [&f] { f.app.status.RequestCancel(); };
  EXPECT_EQ(RunScan(f.app), RunOutcome::kStopped);
  const std::vector<std::string> expected = {": Making FileList Started", ": Process Stopped"};
  EXPECT_EQ(LogEvents(f.toolkit.log), expected);
  EXPECT_EQ(f.toolkit.caption, "Stopped - Duovex");
  EXPECT_TRUE(f.toolkit.errors.empty());
  EXPECT_TRUE(f.toolkit.IsEnabled(Control::BitBtn9));
  EXPECT_FALSE(f.toolkit.IsEnabled(Control::BitBtnStop));
  EXPECT_FALSE(f.app.status.CancelRequested());  // the next run starts afresh
  f.toolkit.on_process_messages = nullptr;
  EXPECT_EQ(RunScan(f.app), RunOutcome::kCompleted);
}

}  // namespace
}  // namespace duovex
