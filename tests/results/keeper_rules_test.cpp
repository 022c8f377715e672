// The keeper rules: each rule decides only when those above it tie, protected first and name
// order last whatever the list says, and the plans made from them keep their promises on
// seeded random groups.

#include "results/keeper_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/status.h"
#include "removal/removal.h"
#include "results/removal_plan.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

// Baseline for the rule cases: a case changes only the facts it is about. The values also turn up
// in the expected reasons, such as 90 in "95 over 90" and 500000 in the larger-file text.
KeeperFacts Jpeg(std::string path) {
  return {.path = std::move(path),
          .pixels = 1200 * 800,
          .width = 1200,
          .height = 800,
          .jpeg_quality = 90,
          .size = 500000};
}

// Table of two-file choices. `kept` is 0 for the first file and 1 for the second, and `order` is
// the rule list handed to ChooseKeeper, which need not be the default one.
TEST(KeeperRules, EachRuleDecidesOnlyWhenTheOnesAboveTie) {
  const KeeperFacts plain = Jpeg("/photos/plain/a.jpg");
  struct Case {
    const char* name;
    KeeperFacts first;
    KeeperFacts second;
    std::vector<KeeperRule> order;
    int kept;
    std::string reason;
  };
  // Builds a variant of `plain`. The path is replaced before `change` runs, so a case can still
  // set its own path. "/photos/other/a.jpg" is as long as the path of `plain`, so path length
  // cannot decide between the two unless a case changes it.
  const auto with = [&](auto change) {
    KeeperFacts facts = plain;
    facts.path = "/photos/other/a.jpg";
    change(facts);
    return facts;
  };
  // Several cases give the losing file an edge under a lower rule, so a wrong order shows. In the
  // second case the 900000-byte file still loses to the 500000-byte one in a preferred folder.
  const Case cases[] = {
      {.name = "protected beats everything, even when listed last",
       .first = with([](KeeperFacts& f) { f.pixels = 1; }),
       .second = with([](KeeperFacts& f) { f.is_protected = true; }),
       .order = {KeeperRule::kMorePixels, KeeperRule::kProtected},
       .kept = 1,
       .reason = "kept: protected folder"},
      {.name = "preferred folder over a larger file",
       .first = with([](KeeperFacts& f) { f.size = 900000; }),
       .second = with([](KeeperFacts& f) { f.preferred_rank = 1; }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: preferred folder 2 of 3"},
      {.name = "the earlier preferred folder",
       .first = with([](KeeperFacts& f) { f.preferred_rank = 2; }),
       .second = with([](KeeperFacts& f) { f.preferred_rank = 0; }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: preferred folder 1 of 3"},
      {.name = "an original over its larger export",
       .first = with([](KeeperFacts& f) { f.size = 4000000; }),
       .second = with([](KeeperFacts& f) {
         // The format is read from the path's extension, so the path must change for this file to
         // count as HEIC. The quality of 90 inherited from the JPEG baseline is replaced by -1 to
         // match.
         f.path = "/photos/other/a.heic";
         f.jpeg_quality = -1;
       }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: original format (HEIC over JPEG)"},
      {.name = "RAW over HEIC",
       .first = with([](KeeperFacts& f) { f.path = "/x/a.heic"; }),
       .second = with([](KeeperFacts& f) { f.path = "/x/a.NEF"; }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: original format (RAW over HEIC)"},
      {.name = "more pixels",
       .first = with([](KeeperFacts& f) {
         // All three fields change together because the reason prints width and height, while the
         // pixel count is held separately: 3840000 here against 960000 in `plain`.
         f.pixels = 2400 * 1600;
         f.width = 2400;
         f.height = 1600;
       }),
       .second = plain,
       .order = DefaultKeeperRules(),
       .kept = 0,
       .reason = "kept: more pixels (2400 x 1600 over 1200 x 800)"},
      {.name = "higher quality at equal pixels, over the larger file",
       .first = with([](KeeperFacts& f) { f.size = 900000; }),
       .second = with([](KeeperFacts& f) { f.jpeg_quality = 95; }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: higher JPEG quality (95 over 90)"},
      {.name = "quality says nothing at different pixel counts",
       .first = with([](KeeperFacts& f) {
         // Only the count is lowered, to 10 against 960000. The quality rule must then pass
         // although 95 beats 90, and the next rule in the list keeps the first file for its 900000
         // bytes. The list leaves out kMorePixels, which would have settled the pair for the
         // second file.
         f.pixels = 10;
         f.size = 900000;
       }),
       .second = with([](KeeperFacts& f) { f.jpeg_quality = 95; }),
       .order = {KeeperRule::kJpegQuality, KeeperRule::kLargerFile},
       .kept = 0,
       .reason = "kept: larger file (900000 over 500000 bytes)"},
      {.name = "richer metadata",
       .first = with([](KeeperFacts& f) { f.has_camera = true; }),
       .second = with([](KeeperFacts& f) {
         // Neither file has everything the other has: the first knows its camera, this one its
         // capture date and GPS. Two kinds of metadata win over one, and the reason names those of
         // the kept file.
         f.has_capture_date = true;
         f.has_gps = true;
       }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: richer metadata (capture date, GPS)"},
      {.name = "earlier capture",
       .first = with([](KeeperFacts& f) { f.capture_time = 2000; }),
       .second = with([](KeeperFacts& f) { f.capture_time = 1000; }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: earlier capture date"},
      {.name = "an unknown capture time tells nothing",
       .first = with([](KeeperFacts& f) { f.path = "/a.jpg"; }),
       .second = with([](KeeperFacts& f) { f.capture_time = 1000; }),
       .order = DefaultKeeperRules(),
       .kept = 0,
       .reason = "kept: shorter path"},
      {.name = "name order when everything else ties",
       .first = with([](KeeperFacts& f) { f.path = "/x/b.jpg"; }),
       .second = with([](KeeperFacts& f) { f.path = "/x/a.jpg"; }),
       .order = DefaultKeeperRules(),
       .kept = 1,
       .reason = "kept: name order"},
      {.name = "an empty list still has protected and name order",
       .first = with([](KeeperFacts& f) {
         // The sizes differ, 1 against 500000, so a larger-file rule that still ran under the
         // empty list would show in the reason. Both paths have eight characters and differ only
         // in the letter that name order compares.
         f.path = "/x/b.jpg";
         f.size = 1;
       }),
       .second = with([](KeeperFacts& f) { f.path = "/x/a.jpg"; }),
       .order = {},
       .kept = 1,
       .reason = "kept: name order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count supplies the "of 3" in the preferred-folder reasons. Ranks start at 0 while the
    // text starts at 1, so rank 1 reads as "2 of 3".
    const KeeperRules rules{.order = c.order, .preferred_count = 3};
    const KeeperChoice choice = ChooseKeeper(c.first, c.second, rules);
    EXPECT_EQ(choice.kept, c.kept);
    // The reason names the rule that decided, so a case also fails when the right file is kept by
    // the wrong rule.
    EXPECT_EQ(choice.reason, c.reason);
    // The same pair the other way round keeps the same file.
    EXPECT_EQ(ChooseKeeper(c.second, c.first, rules).kept, 1 - c.kept);
  }
}

TEST(KeeperRules, NamesReadBackAndUnknownOnesAreRefused) {
  // Round trip over the default rules: a rule added there needs a name that reads back to the same
  // value.
  for (KeeperRule rule : DefaultKeeperRules()) {
    EXPECT_EQ(KeeperRuleNamed(KeeperRuleName(rule)), rule);
  }
  // Spaces and a trailing carriage return are ignored, so a name from a line with Windows line
  // ends still matches.
  EXPECT_EQ(KeeperRuleNamed("  more-pixels \r"), KeeperRule::kMorePixels);
  // Matching is case-sensitive. Name order is refused like an unknown name, since it closes every
  // choice without being listed.
  for (const char* bad : {"", "name-order", "More-Pixels", "biggest"}) {
    EXPECT_FALSE(KeeperRuleNamed(bad).has_value()) << bad;
  }
  struct Rank {
    const char* path;
    int rank;
  };
  // The extension's letter case does not matter, different formats may share a rank (.webp and
  // .ico both give 3), and a path without an extension gets 4.
  for (const Rank& r : {Rank{"/a/b.CR2", 0}, Rank{"/a/b.tif", 1}, Rank{"/a/b.JPEG", 2},
                        Rank{"/a/b.webp", 3}, Rank{"/a/b.ico", 3}, Rank{"/a/b", 4}}) {
    EXPECT_EQ(FormatRank(r.path), r.rank) << r.path;
  }
}

// Random groups under random rules and protected folders: the promises of the plan hold.
TEST(KeeperRulesPlan, NoGroupLosesEveryFileAndNoKeptFileGoes) {
  // The fixed seed makes a failing round repeatable with the same standard library. The mt19937
  // sequence is set by the standard, but the way std::shuffle uses it is not.
  std::mt19937 random(20270101);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Groups are drawn from 2 to 10 files.
    const int count = 2 + static_cast<int>(random() % 9);
    std::vector<test::SetsFile> files;
    for (int i = 0; i < count; ++i) {
      // About a quarter of the files are protected, and the rest split evenly between the
      // preferred folder and a plain one.
      const bool guarded = random() % 4 == 0;
      const char* folder = guarded ? "/guarded/" : (random() % 2 ? "/liked/" : "/plain/");
      const char* kinds[] = {".jpg", ".png", ".nef", ".webp"};
      const std::string path = folder + std::to_string(i) + kinds[random() % 4];
      // The narrow ranges, three values for the first number and five for the last, make ties
      // frequent, so the lower rules get to decide too.
      files.push_back({.path = path,
                       .record = test::MakeRecord(static_cast<std::int32_t>(100 + random() % 3),
                                                  100, static_cast<std::int32_t>(random() % 5))});
    }
    std::vector<PairEntry> pairs;
    std::set<std::pair<int, int>> seen;
    const int pair_count = 1 + static_cast<int>(random() % (count * 2));
    for (int k = 0; k < pair_count; ++k) {
      const int a = static_cast<int>(random() % count);
      const int b = static_cast<int>(random() % count);
      // Self-pairs and repeats in either direction are dropped: after (1, 3), a drawn (3, 1) has
      // the same key. A round can therefore have fewer pairs than `pair_count`, or none.
      if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
      pairs.push_back({.first = a, .second = b});
    }
    WorkingSets sets = test::MakeSets(files, pairs);
    for (std::size_t k = 0; k < sets.pairs.size(); ++k) sets.rows.Add("row");
    RecordingObserver observer;
    Status status(observer);
    const Settings settings;
    RemovalSetup setup;
    setup.protected_folders = {{.path = "/guarded", .checked = true}};
    const RemovalAction action(status, settings, setup);
    KeeperSetup keeper{.on = true};
    std::vector<KeeperRule> order = DefaultKeeperRules();
    // The promises below must hold for any order of the rules, not just the default one.
    std::shuffle(order.begin(), order.end(), random);
    keeper.rules.order = order;
    keeper.preferred_folders = {"/liked"};

    const RemovalPlan plan = PlanAutoDeletion(sets, action, keeper);
    std::set<std::int32_t> removed;
    for (const PlannedRemoval& entry : plan.entries) {
      EXPECT_TRUE(removed.insert(entry.file).second) << "removed twice";
      EXPECT_FALSE(action.IsProtected(entry.path)) << entry.path;
    }
    // This needs its own loop: `removed` must be complete first, since a file kept by an early
    // entry could be removed by a later one.
    for (const PlannedRemoval& entry : plan.entries) {
      EXPECT_FALSE(removed.contains(entry.kept)) << "the kept file of a pair goes";
    }
    // Every group keeps a file.
    for (const ResultGroup& group : FoldIntoGroups(sets)) {
      const bool one_stays = std::any_of(group.files.begin(), group.files.end(),
                                         [&](std::int32_t f) { return !removed.contains(f); });
      EXPECT_TRUE(one_stays);
    }
    // A protected keeper never sees two partners go that are not a pair themselves.
    std::map<std::int32_t, std::vector<std::int32_t>> beside;
    for (const PlannedRemoval& entry : plan.entries) {
      // Entries are picked by their exact reason text. If that wording changes, change it here
      // too, or `beside` stays empty and nothing is checked.
      if (entry.reason == "kept: protected folder") beside[entry.kept].push_back(entry.file);
    }
    for (const auto& [kept, gone] : beside) {
      for (std::size_t i = 0; i < gone.size(); ++i) {
        for (std::size_t j = i + 1; j < gone.size(); ++j) {
          // If files 1 and 2 both go for protected file 0, (1, 2) must be a pair as well: being
          // like the same keeper does not make them like each other.
          EXPECT_TRUE(ArePaired(sets, gone[i], gone[j]));
        }
      }
    }
  }
}

TEST(KeeperRulesPlan, RulesOffPlanIsTheSpecifiedPasses) {
  // The second file of each pair, the first when only the second is protected, a pair of two
  // protected files kept, a pair whose file went already passed over.
  const std::vector<test::SetsFile> files = {
      {.path = "/a/1.jpg", .record = test::MakeRecord(10, 10, 10)},
      {.path = "/a/2.jpg", .record = test::MakeRecord(10, 10, 10)},
      {.path = "/guarded/3.jpg", .record = test::MakeRecord(10, 10, 10)},
      {.path = "/guarded/4.jpg", .record = test::MakeRecord(10, 10, 10)},
  };
  // Traced in order: (0, 1) removes file 1, (1, 2) is passed over as file 1 is gone, (0, 2)
  // removes file 0 because file 2 is protected, and (2, 3) counts as the one protected pair.
  WorkingSets sets = test::MakeSets(files, {{.first = 0, .second = 1},
                                            {.first = 1, .second = 2},
                                            {.first = 0, .second = 2},
                                            {.first = 2, .second = 3}});
  for (int k = 0; k < 4; ++k) sets.rows.Add("row");
  RecordingObserver observer;
  Status status(observer);
  const Settings settings;
  RemovalSetup setup;
  setup.protected_folders = {{.path = "/guarded", .checked = true}};
  const RemovalAction action(status, settings, setup);
  const RemovalPlan plan = PlanAutoDeletion(sets, action, KeeperSetup{});
  // An assertion that stops the test, because the entries are indexed below.
  ASSERT_EQ(plan.entries.size(), 2u);
  EXPECT_EQ(plan.entries[0].path, "/a/2.jpg");
  EXPECT_EQ(plan.entries[0].reason, "kept: equal rating, first of the pair");
  EXPECT_EQ(plan.entries[1].path, "/a/1.jpg");
  EXPECT_EQ(plan.entries[1].reason, "kept: protected folder");
  EXPECT_EQ(plan.protected_pairs, 1);
  // The counting plan has to agree with the detailed one on the number of files.
  const AutoDeletePlan counted = PlanAutoDelete(sets.pairs, sets.files, action);
  EXPECT_EQ(counted.files, 2);
}

}  // namespace
}  // namespace duovex
