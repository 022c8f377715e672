/*
 * Runs PrepareResults on small hand-made sets and checks both what it leaves in them and what it
 * tells the observer. It rates the files, turns each pair so that the better file comes first,
 * fills the result list, and reports through the gauge, the log and a closing balloon. A file's
 * tag and its rating share one slot, so the tag is readable afterwards only when there were no
 * pairs to rate.
 */
#include "results/result_list.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "results/pair_viewer.h"
#include "results/rating.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

// Holds what a run needs. Status is built from the observer, so the observer has to be declared
// before it.
struct ResultsPhase {
  RecordingObserver observer;
  Status status{observer};
  Settings settings;
  ResultsPhase() {
    // A fixed clock text makes the log lines predictable: each begins with "T" instead of the
    // time.
    status.SetClockText([] { return std::string("T"); });
    status.SetCurrentPhase(duovex::Phase::kResults);
  }
};

// The log uses carriage return and line feed, and the comparisons are exact, so both characters
// belong to the expected text.
const char* kStarted = "T: Preparing Results Started\r\n";
const char* kCompleted = "T: Preparing Results Completed\r\n";

TEST(PrepareResults, NoPairsKeepsTagsAndSaysSo) {
  ResultsPhase phase;
  WorkingSets sets = test::MakeSets(
      {{.path = "/p/a.jpg", .record = test::MakeRecord(10, 10, 5), .tag = kTagScanned},
       {.path = "/p/b.jpg", .record = test::MakeRecord(10, 10, 5)}},
      {});
  PrepareResults(phase.status, sets, phase.settings);

  // One operand has to be a std::string, since two plain character pointers cannot be added.
  EXPECT_EQ(phase.observer.log, std::string(kStarted) + kCompleted);
  EXPECT_EQ(sets.files[0].Tag(), kTagScanned);
  EXPECT_EQ(sets.files[1].Tag(), kTagNew);
  // Even with nothing to do the gauge ends full, at 1 of 1 rather than 0 of 0.
  EXPECT_EQ(phase.observer.gauges[duovex::Phase::kResults].progress, 1);
  EXPECT_EQ(phase.observer.gauges[duovex::Phase::kResults].maximum, 1);
  EXPECT_TRUE(phase.observer.list_lines.empty());
  ASSERT_EQ(phase.observer.balloons.size(), 1u);
  EXPECT_EQ(phase.observer.balloons[0].title, "Comparing completed");
  EXPECT_EQ(phase.observer.balloons[0].text, "No duplicates found");
  // With an empty list there is no first pair, so no front end is asked to show one.
  EXPECT_TRUE(phase.observer.pairs_shown.empty());
}

TEST(PrepareResults, PutsTheBetterFileFirstAndListsEveryPair) {
  ResultsPhase phase;
  const FingerprintRecord same = test::MakeRecord(480, 640, 100000);
  WorkingSets sets = test::MakeSets(
      {
          {.path = "/p/0.jpg", .record = same},
          {.path = "/p/1.bmp", .record = same},                      // a tenth of 0.jpg
          {.path = "/p/2.jpg", .record = same},                      // equal to 0.jpg
          {.path = "/p/3.jpg", .record = same, .tag = kTagScanned},  // 0.jpg x 1.0001
          {.path = "/q/4.jpg", .record = test::MakeRecord(960, 1280, 100000)},
      },
      {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {0, 3}, {4, 2}, {2, 4}});
  PrepareResults(phase.status, sets, phase.settings);

  // (1, 0) is turned because the bmp rates a tenth, and (0, 3) because of the scanned bonus. (0,
  // 2) and (2, 0) tie and keep the order they came in. Pairs that become equal by turning are both
  // kept, so seven go in and seven come out.
  const std::vector<PairEntry> expected_pairs = {{0, 1}, {0, 1}, {0, 2}, {2, 0},
                                                 {3, 0}, {4, 2}, {4, 2}};
  EXPECT_EQ(sets.pairs, expected_pairs);
  const std::vector<std::string> expected_lines = {
      "0.jpg and 1.bmp", "0.jpg and 1.bmp", "0.jpg and 2.jpg", "2.jpg and 0.jpg",
      "3.jpg and 0.jpg", "4.jpg and 2.jpg", "4.jpg and 2.jpg"};
  // The lines name files without their folders, so 4.jpg from /q looks no different from those in
  // /p.
  EXPECT_EQ(sets.rows.Texts(), expected_lines);
  EXPECT_EQ(sets.rows.Selected(), 0);
  EXPECT_EQ(phase.observer.list_lines, expected_lines);  // and the list on screen shows them
  EXPECT_EQ(phase.observer.list_selected, 0);
  // The first pair is named for showing; a front end that shows it gets these captions.
  EXPECT_EQ(phase.observer.pairs_shown, std::vector<int>{0});
  // The observer records only the row number, so the test builds the view itself, as a front end
  // would.
  const PairView view = ViewPair(sets, phase.settings, 0);
  EXPECT_EQ(view.first.caption, "Best File: 0.jpg");
  EXPECT_EQ(view.second.caption, "1.bmp");
  ASSERT_EQ(phase.observer.balloons.size(), 1u);
  EXPECT_EQ(phase.observer.balloons[0].text, "7 duplicates found");
  EXPECT_EQ(phase.observer.log, std::string(kStarted) + kCompleted);
  EXPECT_EQ(phase.observer.caption, "Preparing Results - Duovex");
  EXPECT_EQ(phase.observer.operation, "Preparing Results...");

  // The slots now hold the ratings.
  EXPECT_EQ(sets.files[0].Rating(), RateFile("/p/0.jpg", same, kTagNew, phase.settings));
  // The expected value needs the original tag written out, because the rating has replaced it in
  // the file's slot.
  EXPECT_EQ(sets.files[3].Rating(), RateFile("/p/3.jpg", same, kTagScanned, phase.settings));
}

TEST(PrepareResults, StepsTheGaugeOncePerChunk) {
  // Fewer pairs than gauge steps, one more than a hundred, and many more: the number of steps must
  // not depend on the number of pairs.
  for (const int pair_count : {1, 3, 101, 1000}) {
    ResultsPhase phase;
    std::vector<test::SetsFile> files;
    std::vector<PairEntry> pairs;
    // Neighbours are paired, so n pairs need n + 1 files; hence the <= here and the < in the loop
    // below.
    for (int i = 0; i <= pair_count; ++i) {
      files.push_back({.path = "/p/" + std::to_string(i) + ".jpg",
                       .record = test::MakeRecord(100, 100, 1000 + i)});
    }
    for (int i = 0; i < pair_count; ++i) pairs.push_back({i, i + 1});
    WorkingSets sets = test::MakeSets(files, pairs);
    int steps_seen = 0;
    // Counts how often the run lets the front end handle its messages. The counter is captured by
    // reference and is read after the call.
    phase.observer.on_process_messages = [&] { ++steps_seen; };
    PrepareResults(phase.status, sets, phase.settings);
    // One call more than the gauge's maximum of 100, even for a single pair.
    EXPECT_EQ(steps_seen, 101) << pair_count;
    EXPECT_EQ(phase.observer.gauges[duovex::Phase::kResults].progress, 100) << pair_count;
    EXPECT_EQ(phase.observer.gauges[duovex::Phase::kResults].maximum, 100) << pair_count;
    EXPECT_EQ(sets.rows.Count(), pair_count);
  }
}

TEST(PrepareResults, InconsistentSetsGiveAnErrorNotACrash) {
  ResultsPhase phase;
  // The pair names file 1, but file 0 is the only one, so using the index unchecked would read
  // past the end.
  WorkingSets bad_index =
      test::MakeSets({{.path = "/p/a.jpg", .record = test::MakeRecord(10, 10, 5)}}, {{0, 1}});
  EXPECT_THROW(PrepareResults(phase.status, bad_index, phase.settings), Error);
  WorkingSets missing_record =
      test::MakeSets({{.path = "/p/a.jpg", .record = test::MakeRecord(10, 10, 5)},
                      {.path = "/p/b.jpg", .record = test::MakeRecord(10, 10, 5)}},
                     {{0, 1}});
  // Now both indexes are valid but the second file has no record. Files and fingerprints run in
  // parallel, so their lengths need checking as well as the pair's indexes.
  missing_record.fingerprints.pop_back();
  EXPECT_THROW(PrepareResults(phase.status, missing_record, phase.settings), Error);
}

}  // namespace
}  // namespace duovex
