// Bulk removal in batches against the removal one file at a time: the batched walk of auto
// delete against the pass-per-row reference, and the batch compaction of the list against
// removing each file's rows one by one, on seeded random lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <random>

#include "results/deletion.h"
#include "results/result_rows_view.h"
#include "tests/results/reference_auto_delete.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Up to `pair_count` distinct pairs over `file_count` files, in random order, each row named
// after its pair.
std::vector<PairEntry> RandomPairs(std::mt19937& random, int file_count, int pair_count) {
  std::uniform_int_distribution<int> pick(0, file_count - 1);
  std::vector<PairEntry> pairs;
  for (int k = 0; k < pair_count * 4 && static_cast<int>(pairs.size()) < pair_count; ++k) {
    const PairEntry pair{pick(random), pick(random)};
    if (pair.first == pair.second) continue;
    if (std::find(pairs.begin(), pairs.end(), pair) != pairs.end()) continue;
    if (std::find(pairs.begin(), pairs.end(), PairEntry{pair.second, pair.first}) != pairs.end())
      continue;
    pairs.push_back(pair);
  }
  return pairs;
}

std::string RowText(const PairEntry& pair) {
  return std::to_string(pair.first) + " and " + std::to_string(pair.second);
}

// Files 0..n-1 on disk, some under the protected folder Keep, the pairs listed, one row
// selected.
struct RemovalRun {
  test::TempFolder folder;
  RecordingObserver observer;
  Status status{observer};
  Settings settings;
  RemovalSetup setup;
  WorkingSets sets;

  RemovalRun(const std::vector<PairEntry>& pairs, int file_count, const std::vector<bool>& kept,
             int selected) {
    settings.AllowGarbage = true;
    settings.Garbage = folder.MakeFolder("Garbage");
    setup.journal_path = folder.path() + kRemovalJournalName;
    setup.protected_folders = {{.path = folder.path() + "Keep", .checked = true}};
    std::vector<test::SetsFile> files;
    for (int i = 0; i < file_count; ++i) {
      const std::string where = kept[static_cast<std::size_t>(i)] ? "Keep/" : "Pics/";
      files.push_back({.path = folder.Write(where + std::to_string(i) + ".jpg", std::to_string(i)),
                       .record = test::MakeRecord(10, 10, 100, i)});
    }
    sets = test::MakeSets(files, pairs);
    for (const PairEntry& pair : pairs) AddResultRow(sets, RowText(pair));
    observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
    SelectResultRow(observer, sets, selected);
  }
};

TEST(BatchedAutoDelete, RemovesWhatThePassPerRowRemoves) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const int file_count = 4 + static_cast<int>(random() % 14);
    const std::vector<PairEntry> pairs =
        RandomPairs(random, file_count, 1 + static_cast<int>(random() % 30));
    std::vector<bool> kept(static_cast<std::size_t>(file_count));
    const bool with_protected = seed % 3 != 0;
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = with_protected && random() % 4 == 0;
    const int selected = static_cast<int>(random() % (pairs.size() + 1)) - 1;

    RemovalRun batched(pairs, file_count, kept, selected);
    RemovalRun reference(pairs, file_count, kept, selected);
    const AutoDeleteResult got =
        AutoDelete(batched.status, batched.sets, batched.settings, batched.setup);
    const AutoDeleteResult want = test::ReferenceAutoDelete(reference.status, reference.sets,
                                                            reference.settings, reference.setup);
    const auto names = [](const RemovalRun& run, const std::vector<std::string>& paths) {
      std::vector<std::string> relative;
      relative.reserve(paths.size());
      for (const std::string& path : paths)
        relative.push_back(path.substr(run.folder.path().size()));
      return relative;
    };
    EXPECT_EQ(names(batched, got.removed), names(reference, want.removed)) << "seed " << seed;
    EXPECT_EQ(got.protected_pairs, want.protected_pairs) << "seed " << seed;
    EXPECT_EQ(batched.sets.pairs, reference.sets.pairs) << "seed " << seed;
    EXPECT_EQ(batched.sets.rows.Texts(), reference.sets.rows.Texts()) << "seed " << seed;
    EXPECT_EQ(batched.sets.removed_pairs, reference.sets.removed_pairs) << "seed " << seed;
    EXPECT_EQ(batched.sets.rows.Selected(), reference.sets.rows.Selected()) << "seed " << seed;
    EXPECT_EQ(batched.observer.list_lines, batched.sets.rows.Texts()) << "seed " << seed;
    EXPECT_EQ(batched.observer.list_selected, batched.sets.rows.Selected()) << "seed " << seed;
    EXPECT_EQ(batched.observer.pairs_shown, reference.observer.pairs_shown) << "seed " << seed;
  }
}

TEST(BatchedAutoDelete, FilesThatCannotGoChangeItsCourseAsOneByOneAndTheJournalStaysWhole) {
  // Erasing a folder fails: some files of each list are folders, so removals fail in the middle
  // of the journal's batches, and the walk then takes files its batch did not foresee. It must
  // remove what the walk without a journal (no batches) removes.
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    const int file_count = 6 + static_cast<int>(random() % 40);
    const std::vector<PairEntry> pairs =
        RandomPairs(random, file_count, 1 + static_cast<int>(random() % 120));
    std::vector<bool> stuck(static_cast<std::size_t>(file_count));
    for (std::size_t i = 0; i < stuck.size(); ++i) stuck[i] = random() % 5 == 0;
    const std::vector<bool> kept(static_cast<std::size_t>(file_count), false);
    const auto make = [&] {
      auto run = std::make_unique<RemovalRun>(pairs, file_count, kept, -1);
      run->settings.AllowGarbage = false;
      for (std::size_t i = 0; i < stuck.size(); ++i) {
        if (!stuck[i]) continue;
        const std::string& path = run->sets.files[i].path;
        fs::remove(path);
        fs::create_directory(path);
        run->folder.Write(path.substr(run->folder.path().size()) + "/inside", "x");
      }
      return run;
    };
    const auto batched = make();
    // Without a journal there are no batches: each file is taken as the walk comes to it.
    const auto reference = make();
    reference->setup.journal_path.clear();
    const AutoDeleteResult got =
        AutoDelete(batched->status, batched->sets, batched->settings, batched->setup);
    const AutoDeleteResult want =
        AutoDelete(reference->status, reference->sets, reference->settings, reference->setup);
    const auto names = [](const RemovalRun& run, const std::vector<std::string>& paths) {
      std::vector<std::string> relative;
      for (const std::string& path : paths) {
        std::string text = path;
        for (std::size_t at; (at = text.find(run.folder.path())) != std::string::npos;) {
          text.erase(at, run.folder.path().size());
        }
        relative.push_back(text);
      }
      return relative;
    };
    EXPECT_EQ(names(*batched, got.removed), names(*reference, want.removed)) << "seed " << seed;
    EXPECT_EQ(names(*batched, got.failures), names(*reference, want.failures)) << "seed " << seed;
    EXPECT_EQ(batched->sets.pairs, reference->sets.pairs) << "seed " << seed;
    // Every pending line is closed, and the removed lines name exactly the files removed.
    const JournalContent journal = ReadRemovalJournal(batched->setup.journal_path);
    EXPECT_TRUE(journal.unfinished.empty()) << "seed " << seed;
    EXPECT_TRUE(journal.warnings.empty()) << "seed " << seed;
    std::vector<std::string> journaled;
    for (const RemovalRecord& removal : journal.removals) journaled.push_back(removal.original);
    EXPECT_EQ(journaled, got.removed) << "seed " << seed;
    for (std::size_t i = 0; i < stuck.size(); ++i) {
      EXPECT_TRUE(!stuck[i] || fs::is_directory(batched->sets.files[i].path)) << "seed " << seed;
    }
  }
}

// The reference: each file's rows leave one by one, bottom up, the pairs set aside in list
// order, as DeleteFromPair does.
void RemoveOneByOne(RecordingObserver& observer, WorkingSets& sets, std::int32_t file) {
  const std::size_t aside = sets.removed_pairs.size();
  for (int row = sets.rows.Count() - 1; row >= 0; --row) {
    const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
    if (pair.first != file && pair.second != file) continue;
    sets.removed_pairs.push_back(pair);
    RemovePairRow(observer, sets, row);
  }
  std::reverse(sets.removed_pairs.begin() + static_cast<std::ptrdiff_t>(aside),
               sets.removed_pairs.end());
}

TEST(LeavingRows, ABatchLeavesAsItsFilesOneByOne) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const int file_count = 3 + static_cast<int>(random() % 20);
    const std::vector<PairEntry> pairs =
        RandomPairs(random, file_count, 1 + static_cast<int>(random() % 60));
    WorkingSets batched;
    batched.files.resize(static_cast<std::size_t>(file_count));
    batched.pairs = pairs;
    for (const PairEntry& pair : pairs) AddResultRow(batched, RowText(pair));
    const int selected = static_cast<int>(random() % (pairs.size() + 1)) - 1;
    batched.rows.Select(selected);
    WorkingSets reference = batched;
    RecordingObserver batched_observer;
    RecordingObserver reference_observer;
    batched_observer.RowsChanged(batched.rows, RowsChange::kReset, -1);
    reference_observer.RowsChanged(reference.rows, RowsChange::kReset, -1);

    std::vector<std::int32_t> order(static_cast<std::size_t>(file_count));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    order.resize(random() % order.size() + 1);
    LeavingRows leaving(batched_observer, batched);
    // A row index to follow: where the row at it (or the next that stays) ends up.
    int followed = static_cast<int>(random() % (pairs.size() + 1));
    const int followed_before = followed;
    for (std::size_t k = 0; k < order.size(); ++k) {
      leaving.Add(order[k]);
      RemoveOneByOne(reference_observer, reference, order[k]);
      if (random() % 3 == 0) leaving.Flush({&followed});
    }
    leaving.Flush({&followed});
    EXPECT_EQ(batched.pairs, reference.pairs) << "seed " << seed;
    EXPECT_EQ(batched.rows.Texts(), reference.rows.Texts()) << "seed " << seed;
    EXPECT_EQ(batched.removed_pairs, reference.removed_pairs) << "seed " << seed;
    EXPECT_EQ(batched.rows.Selected(), reference.rows.Selected()) << "seed " << seed;
    EXPECT_EQ(batched_observer.list_lines, batched.rows.Texts()) << "seed " << seed;
    EXPECT_EQ(batched_observer.list_selected, batched.rows.Selected()) << "seed " << seed;
    // The rows above the followed one that stayed.
    int stayed_above = 0;
    for (int row = 0; row < followed_before; ++row) {
      const PairEntry& pair = pairs[static_cast<std::size_t>(row)];
      if (std::find(order.begin(), order.end(), pair.first) == order.end() &&
          std::find(order.begin(), order.end(), pair.second) == order.end()) {
        ++stayed_above;
      }
    }
    EXPECT_EQ(followed, stayed_above) << "seed " << seed;
  }
}

// Stop (or the window closing) while messages are processed ends the walk after the file just
// removed; the list and the journal hold what was done.
TEST(BatchedAutoDelete, AStopEndsItAfterTheCurrentFile) {
  const std::vector<PairEntry> pairs = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
  RemovalRun run(pairs, 8, std::vector<bool>(8, false), -1);
  run.observer.on_process_messages = [&] {
    if (run.observer.process_messages_calls == 2) run.status.RequestCancel();
  };
  const AutoDeleteResult result = AutoDelete(run.status, run.sets, run.settings, run.setup);
  EXPECT_EQ(result.removed.size(), 2u);
  EXPECT_EQ(run.sets.pairs, (std::vector<PairEntry>{{4, 5}, {6, 7}}));
  EXPECT_EQ(run.observer.list_lines, run.sets.rows.Texts());
  EXPECT_EQ(run.sets.removed_pairs, (std::vector<PairEntry>{{0, 1}, {2, 3}}));
  EXPECT_FALSE(run.observer.IsBusy());
  // The last report of the batch says how far it came.
  ASSERT_FALSE(run.observer.removal_progress.empty());
  EXPECT_EQ(run.observer.removal_progress.back(), (std::pair<int, int>{2, 4}));
}

}  // namespace
}  // namespace duovex
