/*
 * Runs whole scans through RunScan and checks the three ways they can end: completed, failed and
 * stopped. The evidence is the log text, the phase and activity events, the caption and the
 * outcome passed to the observer. Whatever the outcome, the busy state must be lifted by the time
 * RunScan returns. Hooks on the observer let a test look at the state, or ask for a stop, while a
 * run is under way.
 */
#include "app/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/app/started_application.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

// Splitting at LF leaves the CR at the end of each line, so it is checked and removed by hand. For
// example, "T: Process Stopped" with its CR LF becomes ": Process Stopped".
std::vector<std::string> LogEvents(const std::string& log) {
  // Every line is "<clock>" + event + CR LF; the test clock is "T".
  std::vector<std::string> events;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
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
  EXPECT_EQ(LogEvents(f.observer.log), expected);
  EXPECT_EQ(f.observer.run_ends, std::vector<RunOutcome>{RunOutcome::kCompleted});
  EXPECT_EQ(f.observer.caption, "Done - Duovex");
  EXPECT_EQ(f.observer.operation, "No operations in progress.");
  EXPECT_EQ(f.observer.gauges[Phase::kComparing].progress, 100);
  // Equal lists mean that each phase finished before the next could overtake it, and that none was
  // left open.
  EXPECT_EQ(f.observer.phases_started, f.observer.phases_finished);
  EXPECT_EQ(f.observer.phases_started, (std::vector<Phase>{Phase::kFileList, Phase::kLoading,
                                                           Phase::kComparing, Phase::kResults}));
  EXPECT_FALSE(f.observer.IsBusy());
  EXPECT_EQ(f.observer.database_sizes.size(), 1u);
  EXPECT_TRUE(f.observer.errors.empty());

  // A second run appends exactly eight more lines.
  RunScan(f.app);
  // The log is not cleared between runs: 8 lines from the first and 8 from the second make 16.
  EXPECT_EQ(LogEvents(f.observer.log).size(), 16u);
}

TEST(Pipeline, BusyFromTheStartOfTheRunToItsEnd) {
  Fixture f;
  std::vector<bool> busy_during;
  f.observer.on_progress = [&](const ProgressEvent&) {
    busy_during.push_back(f.observer.IsBusy());
  };
  RunScan(f.app);
  const std::vector<std::string> expected = {"busy scan", "idle scan"};
  EXPECT_EQ(f.observer.activity_events, expected);
  // Resetting the four phases comes first, before the run is busy; all the rest within it.
  ASSERT_GT(busy_during.size(), 4u);
  EXPECT_EQ(std::count(busy_during.begin() + 4, busy_during.end(), false), 0);
}

TEST(Pipeline, FailedPhaseIsReportedAndStillLiftsTheLock) {
  Fixture f;
  // The final save of the loading phase cannot write once Data/ has turned into a file.
  std::filesystem::rename(f.home.path() + "Data", f.home.path() + "Data.moved");
  // The name is taken by a plain file now, so nothing can be created beneath it.
  f.home.Write("Data", "not a folder");
  EXPECT_EQ(RunScan(f.app), RunOutcome::kFailed);
  ASSERT_EQ(f.observer.errors.size(), 1u);
  EXPECT_FALSE(f.observer.IsBusy());
  EXPECT_EQ(f.observer.run_ends, std::vector<RunOutcome>{RunOutcome::kFailed});
  EXPECT_EQ(f.observer.caption, "Failed - Duovex");
  const std::vector<std::string> events = LogEvents(f.observer.log);
  ASSERT_FALSE(events.empty());
  // The failed phase has a start line but no completion line, and nothing is logged after it.
  EXPECT_EQ(events.back(), ": Loading Files Started");
}

TEST(Pipeline, StopRequestedDuringTheWalkEndsTheRunAndLogsIt) {
  Fixture f;
  for (int i = 0; i < 3; ++i) f.home.Write("pics/sub" + std::to_string(i) + "/a.jpg", "x");
  f.app.fresh.Add(f.home.path() + "pics", true);
  // The request comes from inside the run, at a point where the walk lets messages through; set
  // beforehand, it would not test the stop in mid-phase.
  f.observer.on_process_messages = [&f] { f.app.status.RequestCancel(); };
  EXPECT_EQ(RunScan(f.app), RunOutcome::kStopped);
  const std::vector<std::string> expected = {": Making FileList Started", ": Process Stopped"};
  EXPECT_EQ(LogEvents(f.observer.log), expected);
  EXPECT_EQ(f.observer.caption, "Stopped - Duovex");
  EXPECT_TRUE(f.observer.errors.empty());
  EXPECT_FALSE(f.observer.IsBusy());
  EXPECT_FALSE(f.app.status.CancelRequested());  // the next run starts afresh
  // The hook would otherwise cancel the second run too. That run still has the pics folder in its
  // list and completes, although the files there hold a single letter and no picture.
  f.observer.on_process_messages = nullptr;
  EXPECT_EQ(RunScan(f.app), RunOutcome::kCompleted);
}

}  // namespace
}  // namespace duovex
