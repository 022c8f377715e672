// Auto delete and "Keep best" with the keeper rules on: the rules choose the file that stays,
// the plan shown first is what is removed, and a protected file in the middle of a chain does
// not take both ends with it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/keeper_setup.h"
#include "app/operations.h"
#include "core/error.h"
#include "results/result_rows_view.h"
#include "tests/app/started_application.h"
#include "tests/results/results_fixtures.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Files A, B, C (rated 3, 2, 1) in the chain A-B, B-C; B lies in `middle_folder`.
struct Chain : test::StartedApplication {
  // The empty name in the list marks the place of B, whose path is built from `middle_folder`:
  // "liked" gives "liked/B.jpg". B keeps index 1 wherever it lies, which the pairs and Present()
  // count on.
  explicit Chain(const std::string& middle_folder) {
    std::vector<test::SetsFile> files;
    for (const char* name : {"pics/A.jpg", "", "pics/C.jpg"}) {
      const std::string where = *name != '\0' ? name : middle_folder + "/B.jpg";
      // Each file holds its own relative path as content, so no two have the same bytes.
      files.push_back({.path = home.Write(where, where), .record = test::MakeRecord(10, 10, 100)});
    }
    app.sets = test::MakeSets(files, {{.first = 0, .second = 1}, {.first = 1, .second = 2}});
    // B is rated below A on purpose: when B stays and A goes, the rating cannot be the cause.
    for (std::size_t i = 0; i < app.sets.files.size(); ++i) {
      app.sets.files[i].SetRating(static_cast<float>(3 - i));
    }
    // One row for each pair, in the order of the pairs, so that row and pair indexes agree.
    AddResultRow(app.sets, "A and B");
    AddResultRow(app.sets, "B and C");
    SelectResultRow(observer, app.sets, 0);
    app.settings.KeepByRules = true;
  }
  // Letters come from the index in `sets.files`, so "BC" means that files 1 and 2 are still on
  // disk. This holds only while a removal leaves the entries of that list in place.
  std::string Present() const {
    std::string present;
    for (std::size_t i = 0; i < app.sets.files.size(); ++i) {
      if (fs::exists(app.sets.files[i].path)) present += static_cast<char>('A' + i);
    }
    return present;
  }
};

// The plan has one reason for each file that is to go. With B preferred, A and C both go, which
// makes two entries. With B protected, only A goes: C stays although B is its pair, so there is
// one entry and "BC" is left.
TEST(KeeperRemoval, TheRulesChooseAndThePlanIsWhatGoes) {
  const struct {
    const char* name;
    const char* middle;  // B's folder
    bool protect_middle;
    bool keep_best;  // else auto delete
    std::string present;
    std::vector<std::string> reasons;  // of the plan, in order
  } cases[] = {
      {.name = "keep best keeps the preferred file over the better rated one",
       .middle = "liked",
       .protect_middle = false,
       .keep_best = true,
       .present = "B",
       .reasons = {"kept: preferred folder 1 of 1", "kept: preferred folder 1 of 1"}},
      {.name = "auto delete keeps the preferred file of each pair",
       .middle = "liked",
       .protect_middle = false,
       .keep_best = false,
       .present = "B",
       .reasons = {"kept: preferred folder 1 of 1", "kept: preferred folder 1 of 1"}},
      {.name = "keep best: a protected middle file sees one end go, not both",
       .middle = "keep",
       .protect_middle = true,
       .keep_best = true,
       .present = "BC",
       .reasons = {"kept: protected folder"}},
      {.name = "auto delete: the same for the chain's second pair",
       .middle = "keep",
       .protect_middle = true,
       .keep_best = false,
       .present = "BC",
       .reasons = {"kept: protected folder"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chain f(c.middle);
    // Added in every case, but it matters only where B lies in "liked"; the protected cases put B
    // in "keep".
    f.app.preferred_folders.Add(f.home.path() + "liked", true);
    if (c.protect_middle) f.app.protected_folders.Add(f.home.path() + "keep", true);
    // The plan is made while all files are still there, and the same object is then handed to the
    // removal, so the reasons checked belong to the files that go.
    const RemovalPlan plan = c.keep_best ? PlanKeepBest(f.app, {0}) : PlanAutoDeletePairs(f.app);
    std::vector<std::string> reasons;
    for (const PlannedRemoval& entry : plan.entries) reasons.push_back(entry.reason);
    EXPECT_EQ(reasons, c.reasons);
    if (c.keep_best) {
      EXPECT_TRUE(KeepBestAsPlanned(f.app, {0}, plan).empty());
    } else {
      EXPECT_TRUE(AutoDeleteAsPlanned(f.app, plan).failures.empty());
    }
    EXPECT_EQ(f.Present(), c.present);
  }
}

TEST(KeeperRemoval, AnUntickedEntryStaysAndAnUnknownRuleIsNamed) {
  Chain f("liked");
  f.app.preferred_folders.Add(f.home.path() + "liked", true);
  RemovalPlan plan = PlanAutoDeletePairs(f.app);
  ASSERT_EQ(plan.entries.size(), 2u);
  // Entry 0 is A and entry 1 is C. With C unticked only A may go, which leaves "BC".
  plan.entries[1].chosen = false;
  const AutoDeleteResult result = AutoDeleteAsPlanned(f.app, plan);
  EXPECT_EQ(result.removed, std::vector<std::string>{plan.entries[0].path});
  EXPECT_EQ(f.Present(), "BC");

  // Rules are separated by line breaks. The first is a known one, so the error must pick out and
  // quote the second, and it must come from the planning, before a file is touched.
  f.app.settings.KeeperRules = "more-pixels\nlargest";
  try {
    PlanAutoDeletePairs(f.app);
    ADD_FAILURE() << "an unknown rule was taken";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("'largest'"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace duovex
