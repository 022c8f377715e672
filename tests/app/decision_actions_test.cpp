#include "app/decision_actions.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/decisions.h"
#include "core/error.h"
#include "db/file_size.h"
#include "db/record_stamps.h"
#include "decisions/new_decision.h"
#include "results/result_list.h"
#include "tests/app/started_application.h"
#include "tests/results/results_fixtures.h"

namespace duovex {
namespace {

// Files a, b, c (three different contents) and d (a's bytes), listed as the pairs (a, b),
// (b, c) and (c, d): one group of four.
struct DecisionActions : ::testing::Test, test::StartedApplication {
  DecisionActions() {
    std::vector<test::SetsFile> files;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a.jpg", "first"}, {"b.jpg", "second"}, {"c.jpg", "third"}, {"d.jpg", "first"}}) {
      files.push_back(
          {.path = home.Write("pics/" + name, bytes),
           .record = test::MakeRecord(10, 10, static_cast<std::int32_t>(bytes.size()))});
    }
    app.sets = test::MakeSets(files, {{0, 1}, {1, 2}, {2, 3}});
    for (const PairEntry& pair : app.sets.pairs) app.sets.rows.Add(ResultLine(app.sets, pair));
    observer.RowsChanged(app.sets.rows, RowsChange::kReset, -1);
  }
  std::size_t StoredDecisions() const {
    return ReadDecisions(DecisionsPath(app.data_folder())).book.decisions.size();
  }
};

TEST_F(DecisionActions, NotADuplicateTakesOutTheRowsItCoversAndUndoBringsThemBack) {
  EXPECT_EQ(DecideOnRows(app, DecisionKind::kNotDuplicate, {0}), 1);
  EXPECT_EQ(app.sets.rows.Texts(),
            (std::vector<std::string>{"b.jpg and c.jpg", "c.jpg and d.jpg"}));
  EXPECT_EQ(app.sets.pairs.size(), 2u);
  EXPECT_EQ(StoredDecisions(), 1u);
  EXPECT_EQ(observer.list_lines, app.sets.rows.Texts());

  ASSERT_TRUE(UndoLastDecision(app));
  EXPECT_EQ(StoredDecisions(), 0u);
  EXPECT_EQ(app.sets.rows.Texts(),
            (std::vector<std::string>{"b.jpg and c.jpg", "c.jpg and d.jpg", "a.jpg and b.jpg"}));
  EXPECT_EQ(app.sets.pairs.back(), (PairEntry{0, 1}));
  EXPECT_EQ(observer.list_lines, app.sets.rows.Texts());
  EXPECT_TRUE(app.sets.decided_pairs.empty());
  EXPECT_FALSE(UndoLastDecision(app));
}

TEST_F(DecisionActions, KeepAllOnOneRowKeepsItsWholeGroup) {
  EXPECT_EQ(DecideOnRows(app, DecisionKind::kKeepAll, {1}), 3);
  EXPECT_TRUE(app.sets.rows.Empty());
  const DecisionBook book = ReadDecisions(DecisionsPath(app.data_folder())).book;
  ASSERT_EQ(book.decisions.size(), 1u);
  EXPECT_EQ(book.decisions[0].files.size(), 4u);
  ASSERT_TRUE(UndoLastDecision(app));
  EXPECT_EQ(app.sets.rows.Count(), 3);
}

TEST_F(DecisionActions, ARefusedPressDecidesNothing) {
  // The pair (c, d) is fine, but (a, d) as a group's pairwise claim holds the same bytes twice.
  EXPECT_THROW(DecideOnGroups(app, DecisionKind::kNotDuplicate, {0}), Error);
  EXPECT_EQ(app.sets.rows.Count(), 3);
  EXPECT_EQ(StoredDecisions(), 0u);
  EXPECT_FALSE(UndoLastDecision(app));
  // Rows outside the list are no decision at all.
  EXPECT_EQ(DecideOnRows(app, DecisionKind::kNotDuplicate, {-1, 7}), 0);
  EXPECT_EQ(StoredDecisions(), 0u);
}

// Many files are hashed side by side: the marks are those of one thread, whatever the count.
TEST(DecisionMarks, HashingOnSeveralThreadsMarksWhatOneThreadMarks) {
  test::StartedApplication started;
  Application& app = started.app;
  constexpr int kFiles = 1200;
  std::vector<test::SetsFile> files;
  for (int i = 0; i < kFiles; ++i) {
    // Sizes repeat, so the size filter lets many files through to their hashes.
    const std::string bytes = std::to_string(i) + std::string(static_cast<std::size_t>(i) % 7, 'x');
    files.push_back({.path = started.home.Write("pics/" + std::to_string(i) + ".jpg", bytes),
                     .record = test::MakeRecord(10, 10, static_cast<std::int32_t>(bytes.size()))});
  }
  std::vector<PairEntry> pairs;
  for (int i = 0; i + 1 < kFiles; ++i) pairs.push_back({i, i + 1});
  app.sets = test::MakeSets(files, pairs);
  DecisionBook book;
  for (int i = 0; i + 1 < kFiles; i += 3) {
    book.decisions.push_back(NewDecision(DecisionKind::kNotDuplicate,
                                         {app.sets.files[static_cast<std::size_t>(i)].path,
                                          app.sets.files[static_cast<std::size_t>(i) + 1].path},
                                         "2027-01-01T00:00:00"));
    book.decisions.back().id = book.next_id++;
  }
  WriteDecisions(DecisionsPath(app.data_folder()), book);

  std::vector<std::uint8_t> expected(pairs.size(), 0);
  for (std::size_t k = 0; k < pairs.size(); k += 3) expected[k] = kDecidedNotDuplicate;
  for (const int threads : {1, 4}) {
    app.settings.Threads = threads;
    EXPECT_EQ(MarkDecidedPairs(app), expected) << threads << " threads";
  }
}

// The digest a run holds for a file stands in for reading it only while the database's stamp
// still holds for the file: a file rewritten since is read again, so its new bytes decide.
TEST(DecisionMarks, AStoredDigestStandsInOnlyWhileItsStampHolds) {
  test::StartedApplication started;
  Application& app = started.app;
  // The decision names the bytes "first" and "second", kept elsewhere.
  const std::string time = "2027-01-01T00:00:00";
  DecisionBook book;
  book.decisions.push_back(NewDecision(DecisionKind::kNotDuplicate,
                                       {started.home.Write("elsewhere/a.jpg", "first"),
                                        started.home.Write("elsewhere/b.jpg", "second")},
                                       time));
  book.decisions.back().id = book.next_id++;
  WriteDecisions(DecisionsPath(app.data_folder()), book);

  // a.jpg now holds other bytes of the same size, but the run's digest for it says "first".
  const std::string a = started.home.Write("pics/a.jpg", "FIRST");
  const std::string b = started.home.Write("pics/b.jpg", "second");
  const auto stamp_now = [](const std::string& path) {
    const FileState state = *QueryFileState(path);
    return FileStamp{.size = state.size,
                     .mtime_ns = state.mtime_ns,
                     .cut_fields = false,
                     .ctime_ns = state.ctime_ns,
                     .inode = state.inode};
  };
  WorkingSets& sets = app.sets;
  for (const std::string& path : {a, b}) {
    sets.files.push_back({.path = path});
    const auto size = static_cast<std::int32_t>(QueryFileState(path)->size);
    sets.fingerprints.push_back(
        app.database.AppendRecord(path, test::MakeRecord(10, 10, size), stamp_now(path)));
  }
  app.database.SortIndexByName(0, 1);
  app.database.set_last_sorted(1);
  const std::string first_bytes = "first";
  sets.digests = {
      {.content = DigestOfBytes(
           {reinterpret_cast<const std::uint8_t*>(first_bytes.data()), first_bytes.size()}),
       .pixels = {}},
      {}};
  sets.pairs = {{.first = 0, .second = 1}};

  EXPECT_EQ(MarkDecidedPairs(app), (std::vector<std::uint8_t>{kDecidedNotDuplicate}));
  // Written again (same size): the stamp no longer holds, the file is read, and "FIRSU" is no
  // file the decision names.
  started.home.Write("pics/a.jpg", "FIRSU");
  EXPECT_EQ(MarkDecidedPairs(app), (std::vector<std::uint8_t>{0}));
  // A digest with a record the database does not share is not trusted either.
  sets.fingerprints[0] = std::make_shared<CompactRecord>(*sets.fingerprints[0]);
  app.database.SetStamp(app.database.FindInDatabase(a), stamp_now(a));
  EXPECT_EQ(MarkDecidedPairs(app), (std::vector<std::uint8_t>{0}));
}

// A decided file seen by its content in the run is shown at its new path; a stored path that
// still holds a file of its size stays; a file the run has no digest for keeps its old path.
TEST(FollowDecidedFiles, StoredPathsFollowTheFilesTheRunFound) {
  const struct Case {
    const char* name;
    bool stored_path_remains;  // the file at the decided path is still there
    bool digest_known;         // the run holds the moved file's content digest
    int copies;                // listed files with the moved file's bytes
    bool path_changes;
  } cases[] = {
      {.name = "moved",
       .stored_path_remains = false,
       .digest_known = true,
       .copies = 1,
       .path_changes = true},
      {.name = "still there as well",
       .stored_path_remains = true,
       .digest_known = true,
       .copies = 1,
       .path_changes = false},
      {.name = "no digest",
       .stored_path_remains = false,
       .digest_known = false,
       .copies = 1,
       .path_changes = false},
      {.name = "moved and copied",
       .stored_path_remains = false,
       .digest_known = true,
       .copies = 2,
       .path_changes = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::StartedApplication started;
    Application& app = started.app;
    const std::string old_path = started.home.Write("old/a.jpg", "first");
    const std::string other = started.home.Write("pics/b.jpg", "second");
    DecisionBook book;
    book.decisions.push_back(
        NewDecision(DecisionKind::kNotDuplicate, {old_path, other}, "2027-01-01T00:00:00"));
    book.decisions.back().id = book.next_id++;
    WriteDecisions(DecisionsPath(app.data_folder()), book);
    if (!c.stored_path_remains) std::remove(old_path.c_str());

    std::vector<test::SetsFile> files;
    std::vector<std::string> moved;
    for (int copy = c.copies; copy >= 1; --copy) {
      moved.push_back(started.home.Write("pics/z" + std::to_string(copy) + ".jpg", "first"));
      files.push_back({.path = moved.back(), .record = test::MakeRecord(10, 10, 5)});
    }
    files.push_back({.path = other, .record = test::MakeRecord(10, 10, 6)});
    std::vector<PairEntry> pairs(static_cast<std::size_t>(c.copies));
    for (int copy = 0; copy < c.copies; ++copy) pairs[copy] = {.first = copy, .second = c.copies};
    app.sets = test::MakeSets(files, pairs);
    const std::string first_bytes = "first";
    const Digest128 first = DigestOfBytes(
        {reinterpret_cast<const std::uint8_t*>(first_bytes.data()), first_bytes.size()});
    app.sets.digests.resize(files.size());
    if (c.digest_known) {
      for (int copy = 0; copy < c.copies; ++copy) app.sets.digests[copy].content = first;
    }

    EXPECT_EQ(FollowDecidedFiles(app), c.path_changes ? 1 : 0);
    const DecisionBook stored = ReadDecisions(DecisionsPath(app.data_folder())).book;
    ASSERT_EQ(stored.decisions.size(), 1u);
    // The copy whose path sorts first: pics/z1.jpg.
    const std::string expected = c.path_changes ? moved.back() : old_path;
    EXPECT_EQ(stored.decisions[0].files[0].path, expected);
    EXPECT_EQ(stored.decisions[0].files[1].path, other);
    EXPECT_EQ(stored.decisions[0].files[0].hash, book.decisions[0].files[0].hash);
    EXPECT_EQ(FollowDecidedFiles(app), 0);  // settled: nothing more to change
  }
}

}  // namespace
}  // namespace duovex
