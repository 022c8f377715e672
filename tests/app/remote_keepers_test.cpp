// Automatic removal and other machines' files: a local file whose only better copy is a remote
// record stays (unless RemoteKeepers), a pair of two remote files is never planned, and what is
// left is counted in the summary and named in the remarks; the dry run's plan shows the very
// same decisions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/group_removal.h"
#include "app/keeper_setup.h"
#include "app/operations.h"
#include "app/safe_removal.h"
#include "results/result_rows_view.h"
#include "tests/app/started_application.h"
#include "tests/results/results_fixtures.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

enum class Run { kAutoDelete, kAutoDeleteByRules, kKeepBest };

struct Case {
  const char* name;
  // One letter per file, best first: 'L' a file of this machine, 'R' another machine's.
  const char* kinds;
  std::vector<PairEntry> pairs;  // the first file of each is the better one
  Run run = Run::kAutoDelete;
  bool remote_keepers = false;
  const char* present = "";  // the local files still here afterwards, by letter
  const char* planned = "";  // the remote files in a removal plan, by letter
  const char* named = "";    // the local files the remarks name as kept for a remote copy
  const char* said = "";     // in the summary; "" for nothing about other machines
};

struct Fixture : test::StartedApplication {
  explicit Fixture(const Case& c) : kinds(c.kinds) {
    std::vector<test::SetsFile> files;
    for (std::size_t i = 0; kinds[i] != '\0'; ++i) {
      const std::string name = std::string(1, static_cast<char>('A' + i)) + ".jpg";
      std::string path;
      if (kinds[i] == 'L') {
        path = home.Write("pics/" + name, name);
      } else {
        path = "nas:/far/" + name;
        app.remote_facts[path] = {.size = 5, .content = std::string(32, 'a')};
      }
      // Fewer pixels down the list, so the keeper rules agree with the ratings.
      const auto side = static_cast<std::int32_t>(100 - 10 * i);
      files.push_back({.path = path, .record = test::MakeRecord(side, side, 1000)});
    }
    app.sets = test::MakeSets(files, c.pairs);
    for (std::size_t i = 0; i < app.sets.files.size(); ++i) {
      app.sets.files[i].SetRating(static_cast<float>(10 - i));
    }
    for (std::size_t row = 0; row < c.pairs.size(); ++row) AddResultRow(app.sets, "pair");
    SelectResultRow(observer, app.sets, 0);
    app.settings.KeepByRules = c.run == Run::kAutoDeleteByRules;
    app.settings.RemoteKeepers = c.remote_keepers;
  }

  std::string Present() const {
    std::string present;
    for (std::size_t i = 0; kinds[i] != '\0'; ++i) {
      if (kinds[i] == 'L' && fs::exists(app.sets.files[i].path)) {
        present += static_cast<char>('A' + i);
      }
    }
    return present;
  }
  // The remote files the plans name, by letter, and every plan's JSON text.
  std::string Planned(std::string& json) const {
    json.clear();
    const std::string folder = RemovalPlanFolder(app);
    if (fs::exists(folder)) {
      for (const auto& item : fs::directory_iterator(folder)) {
        if (item.path().extension() != ".json") continue;
        std::ifstream in(item.path());
        std::stringstream text;
        text << in.rdbuf();
        json += text.str();
      }
    }
    std::string planned;
    for (std::size_t i = 0; kinds[i] != '\0'; ++i) {
      const std::string name = std::string(1, static_cast<char>('A' + i)) + ".jpg";
      if (kinds[i] == 'R' && json.find("\"path\": \"/far/" + name + "\"") != std::string::npos) {
        planned += static_cast<char>('A' + i);
      }
    }
    return planned;
  }
  // The files a plan made beforehand removes or plans, by letter: the dry run's decisions.
  std::string Foreseen(const RemovalPlan& plan) const {
    std::set<char> letters;
    for (const PlannedRemoval& entry : plan.entries) {
      letters.insert(static_cast<char>('A' + entry.file));
    }
    return {letters.begin(), letters.end()};
  }

  const char* kinds;
};

std::string Sorted(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

TEST(RemoteKeepers, AutomaticRemovalNeverRestsOnOtherMachinesRecordsAlone) {
  const PairEntry ab{.first = 0, .second = 1};
  const PairEntry ac{.first = 0, .second = 2};
  const PairEntry bc{.first = 1, .second = 2};
  const Case cases[] = {
      {.name = "local keeper, remote loser: planned",
       .kinds = "LR",
       .pairs = {ab},
       .present = "A",
       .planned = "B",
       .said = ""},
      {.name = "remote keeper, local loser: kept",
       .kinds = "RL",
       .pairs = {ab},
       .present = "B",
       .planned = "",
       .named = "B",
       .said = "1 file kept: its only better copy is on another machine"},
      {.name = "remote keeper, local loser, RemoteKeepers: removed",
       .kinds = "RL",
       .pairs = {ab},
       .remote_keepers = true,
       .present = "",
       .planned = "",
       .said = ""},
      {.name = "both remote: neither",
       .kinds = "RR",
       .pairs = {ab},
       .present = "",
       .planned = "",
       .said = "1 pair of two remote files kept"},
      {.name = "both remote, RemoteKeepers: still neither",
       .kinds = "RR",
       .pairs = {ab},
       .remote_keepers = true,
       .present = "",
       .planned = "",
       .said = "1 pair of two remote files kept"},
      // C is kept for the remote A, then goes for the local B after all: counted nowhere.
      {.name = "a held file that a local partner takes later",
       .kinds = "RLL",
       .pairs = {ac, bc},
       .present = "B",
       .planned = "",
       .said = ""},
      {.name = "two local files each held for the remote keeper",
       .kinds = "RLL",
       .pairs = {ab, ac},
       .present = "BC",
       .planned = "",
       .named = "BC",
       .said = "2 files kept: their only better copy is on another machine"},
      {.name = "rules: remote keeper, local loser: kept",
       .kinds = "RL",
       .pairs = {ab},
       .run = Run::kAutoDeleteByRules,
       .present = "B",
       .planned = "",
       .named = "B",
       .said = "1 file kept: its only better copy is on another machine"},
      {.name = "rules: RemoteKeepers removes it",
       .kinds = "RL",
       .pairs = {ab},
       .run = Run::kAutoDeleteByRules,
       .remote_keepers = true,
       .present = "",
       .planned = "",
       .said = ""},
      {.name = "rules: both remote, local keeper elsewhere",
       .kinds = "RRL",
       .pairs = {ab, ac},
       .run = Run::kAutoDeleteByRules,
       .present = "C",
       .planned = "",
       .named = "C",
       .said = "1 file kept: its only better copy is on another machine; 1 pair of two remote "
               "files kept"},
      {.name = "group: one local keeper, remote others: planned",
       .kinds = "LRR",
       .pairs = {ab, ac, bc},
       .run = Run::kKeepBest,
       .present = "A",
       .planned = "BC",
       .said = ""},
      {.name = "group: remote keeper keeps every other file",
       .kinds = "RLR",
       .pairs = {ab, ac},
       .run = Run::kKeepBest,
       .present = "B",
       .planned = "",
       .named = "B",
       .said = "1 file kept: its only better copy is on another machine; 1 remote file kept: "
               "its better copy is remote too"},
      {.name = "group: RemoteKeepers removes the local file only",
       .kinds = "RLR",
       .pairs = {ab, ac},
       .run = Run::kKeepBest,
       .remote_keepers = true,
       .present = "",
       .planned = "",
       .said = "1 remote file kept: its better copy is remote too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c);
    std::string summary;
    std::vector<std::string> remarks;
    std::string foreseen;
    if (c.run == Run::kKeepBest) {
      ASSERT_EQ(FoldIntoGroups(f.app.sets, GroupFolding::kConnected).size(), 1u);
      const std::string question = KeepBestQuestion(f.app, {0});
      if (*c.said != '\0') {
        EXPECT_NE(question.find("will be kept"), std::string::npos) << question;
      }
      foreseen = f.Foreseen(PlanKeepBest(f.app, {0}));
      const GroupRemovalResult result = RemoveAllButBest(f.app, {0});
      EXPECT_TRUE(result.failures.empty());
      summary = result.summary;
      remarks = result.remarks;
    } else {
      foreseen = f.Foreseen(PlanAutoDeletePairs(f.app));
      const AutoDeleteResult result = AutoDeletePairs(f.app);
      EXPECT_TRUE(result.failures.empty());
      summary = result.summary;
      remarks = result.remarks;
    }
    EXPECT_EQ(f.Present(), c.present);
    std::string json;
    EXPECT_EQ(f.Planned(json), c.planned);
    // The dry run's plan names exactly what went here and what went into plans.
    std::string gone;
    for (std::size_t i = 0; c.kinds[i] != '\0'; ++i) {
      const char letter = static_cast<char>('A' + i);
      const bool left = c.kinds[i] == 'L'
                            ? std::string(c.present).find(letter) != std::string::npos
                            : std::string(c.planned).find(letter) == std::string::npos;
      if (!left) gone += letter;
    }
    EXPECT_EQ(Sorted(foreseen), gone);
    // Every planned file names the file it was judged a duplicate of.
    if (*c.planned != '\0') {
      EXPECT_NE(json.find("\"kept\": \"" + f.app.sets.files[0].path + "\""), std::string::npos)
          << json;
    }
    if (*c.said == '\0') {
      EXPECT_EQ(summary.find("another machine"), std::string::npos) << summary;
      EXPECT_EQ(summary.find("remote files"), std::string::npos) << summary;
    } else {
      EXPECT_NE(summary.find(c.said), std::string::npos) << summary;
    }
    // The held local files are named, each with its better copy.
    for (std::size_t i = 0; c.kinds[i] != '\0'; ++i) {
      const std::string& path = f.app.sets.files[i].path;
      const bool named = std::any_of(remarks.begin(), remarks.end(), [&](const std::string& r) {
        return r.starts_with(path + " kept: its only better copy is nas:/far/");
      });
      EXPECT_EQ(named, std::string(c.named).find(static_cast<char>('A' + i)) != std::string::npos)
          << path;
      // The window's user finds them in the operations log.
      EXPECT_EQ(f.observer.log.find(path + " kept: its only better copy is ") != std::string::npos,
                named)
          << f.observer.log;
    }
  }
}

// The user's own Delete of a selected local file still goes, whatever its partner is.
TEST(RemoteKeepers, AnExplicitDeleteOfALocalFileIsNotHeld) {
  const Case c{.name = "delete", .kinds = "RL", .pairs = {{.first = 0, .second = 1}}};
  Fixture f(c);
  EXPECT_FALSE(RemoveFileOfPair(f.app, 0, 2));
  EXPECT_EQ(f.Present(), "");
}

}  // namespace
}  // namespace duovex
