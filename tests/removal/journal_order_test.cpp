// A removal's journal lines against kills and a journal that cannot be written: no file may be
// gone without the journal knowing, and an undo finds every removed file.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include <filesystem>
#include <fstream>

#include "removal/removal.h"
#include "removal/undo.h"
#include "results/deletion.h"
#include "tests/db/step_kill.h"
#include "tests/removal/removal_home.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

using Home = test::RemovalHome;

// Ends the process right after the chosen step of the chosen file's removal.
class KillAtStep : public RemovalStepObserver {
 public:
  KillAtStep(RemovalStep step, std::string path) : step_(step), path_(std::move(path)) {}
  void StepDone(RemovalStep step, const std::string& path) override {
    // Both the step and the path must match, so the same step in a.jpg's removal passes by and the
    // process dies inside b.jpg's. The path is compared as text and has to be spelt exactly as it
    // is given to Remove.
    if (step == step_ && path == path_) test::EndAsKilled();
  }

 private:
  RemovalStep step_;
  std::string path_;
};

// Indexed by the numeric value of a RemovalMethod, so the order here has to follow the enum's; it
// serves the trace messages alone.
constexpr const char* kMethodNames[] = {"garbage", "trash", "erased"};

TEST(JournalOrder, AKillBetweenTheStepsLeavesNoRemovedFileUnknownToUndo) {
  struct Case {
    RemovalStep step;
    bool b_gone;  // whether b.jpg has left its folder when the kill comes
  };
  // The pending line is written while the file is still in its folder. The middle case is the
  // narrow one: b.jpg has gone, but the step that writes its removal line has not been reported
  // yet.
  const Case cases[] = {{.step = RemovalStep::kPendingWritten, .b_gone = false},
                        {.step = RemovalStep::kFileRemoved, .b_gone = true},
                        {.step = RemovalStep::kRemovalWritten, .b_gone = true}};
  for (const RemovalMethod method :
       {RemovalMethod::kGarbage, RemovalMethod::kTrash, RemovalMethod::kErased}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kMethodNames[static_cast<int>(method)]) + ", kill after step " +
                   std::to_string(static_cast<int>(c.step)));
      // A fresh home for each case, so the journal starts without actions and the killed one gets
      // number 1.
      Home home(method);
      for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) home.Picture(name);
      KillAtStep kill(c.step, home.pics + "b.jpg");
      home.setup.steps = &kill;
      // EndAsKilled ends the whole process that calls it, so the removals run in a child and the
      // test itself lives on to check the result.
      const test::ChildEnd end = test::RunInChild([&] {
        RemovalAction action(home.status, home.settings, home.setup);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) action.Remove(home.pics + name);
      });
      // Any other end means the observer did not fire, and the checks below would then be looking
      // at an ordinary removal.
      ASSERT_EQ(end, test::ChildEnd::kKilled);
      EXPECT_FALSE(fs::exists(home.pics + "a.jpg"));
      EXPECT_EQ(fs::exists(home.pics + "b.jpg"), !c.b_gone);
      EXPECT_TRUE(home.Back("c.jpg"));  // never reached

      const UndoOutcome outcome = UndoRemovals(home.setup.journal_path, false);
      // The action is found under its number although the process died before finishing it.
      EXPECT_EQ(outcome.actions, std::vector<std::int64_t>{1});
      EXPECT_TRUE(outcome.warnings.empty()) << outcome.Text();
      if (method == RemovalMethod::kErased) {
        // An erased file cannot be brought back, so each one counts as failed: a.jpg alone makes
        // 1, and b.jpg makes it 2 once it has gone. A b.jpg that was announced but is still in
        // place counts neither as failed nor as restored.
        EXPECT_EQ(outcome.failed, c.b_gone ? 2 : 1) << outcome.Text();
        EXPECT_EQ(outcome.restored, 0);
      } else {
        // The same counting for files that can come back: 1 for a.jpg when the kill came before
        // b.jpg moved, otherwise 2.
        EXPECT_EQ(outcome.restored, c.b_gone ? 2 : 1) << outcome.Text();
        EXPECT_EQ(outcome.failed, 0) << outcome.Text();
        EXPECT_TRUE(home.Back("a.jpg"));
        // Holds for all three steps, since b.jpg either stayed where it was or has been put back.
        EXPECT_TRUE(home.Back("b.jpg"));
      }
      // The journal is whole again: the next undo has nothing left of that action.
      EXPECT_TRUE(UndoRemovals(home.setup.journal_path, true).actions.empty());
      // A removal after the kill takes the next action number.
      home.setup.steps = nullptr;
      RemovalAction next(home.status, home.settings, home.setup);
      EXPECT_EQ(next.Remove(home.pics + "c.jpg"), std::nullopt);
      // Numbering goes on from the journal: the interrupted action keeps 1 even after its undo,
      // and c.jpg's removal is the last record, with 2.
      EXPECT_EQ(ReadRemovalJournal(home.setup.journal_path).removals.back().action, 2);
    }
  }
}

// Runs each method against three ways for the journal to fail. The order under test is journal
// first, file second, so a refused line has to leave every picture where it was.
TEST(JournalOrder, AJournalThatCannotBeWrittenRemovesNothing) {
  enum class Fault { kFolder, kDevice, kWriteFails };
  struct Case {
    const char* name;
    Fault fault;
  };
  const Case cases[] = {{.name = "a folder in its place", .fault = Fault::kFolder},
                        {.name = "a device in its place", .fault = Fault::kDevice},
                        {.name = "every write fails", .fault = Fault::kWriteFails}};
  for (const RemovalMethod method :
       {RemovalMethod::kGarbage, RemovalMethod::kTrash, RemovalMethod::kErased}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kMethodNames[static_cast<int>(method)]) + ", " + c.name);
      Home home(method);
      // The journal path now names an existing directory, which cannot be opened for writing.
      if (c.fault == Fault::kFolder) home.setup.journal_path = home.folder.MakeFolder("Journal");
      // This device can be opened, but a write to it fails with ENOSPC, so the trouble may show
      // only at the write.
      if (c.fault == Fault::kDevice) home.setup.journal_path = "/dev/full";
      WorkingSets sets;
      for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        sets.files.push_back({.path = home.Picture(name)});
      }
      // The numbers are indexes into sets.files: a.jpg with b.jpg, and c.jpg with d.jpg. The first
      // file to be removed is b.jpg, the second of the first pair, as the expected message shows.
      sets.pairs = {{.first = 0, .second = 1}, {.first = 2, .second = 3}};
      for (std::size_t row = 0; row < sets.pairs.size(); ++row) sets.rows.Add("row");

      // Kept in a lambda so that the same checks can run here or in a child. The ASSERT leaves
      // just the lambda; it guards the access to failures[0].
      const auto auto_delete = [&] {
        const AutoDeleteResult result = AutoDelete(home.status, sets, home.settings, home.setup);
        EXPECT_TRUE(result.removed.empty());
        ASSERT_EQ(result.failures.size(), 1u);  // the first refusal halts the action
        EXPECT_NE(result.failures[0].find(home.pics + "b.jpg is not removed: Cannot"),
                  std::string::npos)
            << result.failures[0];
        EXPECT_EQ(sets.pairs.size(), 2u);
      };
      if (c.fault == Fault::kWriteFails) {
        // A file size limit of what the journal holds already: as a full disk, every write
        // fails, and in a child process, so the limit ends with it.
        const test::ChildEnd end = test::RunInChild([&] {
          // Writing past the size limit raises SIGXFSZ, which ends the process by default. With
          // the signal ignored the write returns an error instead, and that is the case wanted
          // here.
          std::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{.rlim_cur = 0, .rlim_max = RLIM_INFINITY};
          ::setrlimit(RLIMIT_FSIZE, &limit);
          auto_delete();
          // Failed expectations recorded in the child do not reach the parent's test result. The
          // exception makes the child end in another way than kReturned, which the parent does
          // check.
          if (::testing::Test::HasFailure()) throw std::runtime_error("auto delete removed files");
        });
        EXPECT_EQ(end, test::ChildEnd::kReturned);
      } else {
        auto_delete();
      }
      for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) EXPECT_TRUE(home.Back(name));
      EXPECT_TRUE(fs::is_empty(home.settings.Garbage));
      // Looking for b.jpg is enough, because the action halts at that file.
      EXPECT_FALSE(fs::exists(home.folder.path() + "data/Trash/files/b.jpg"));
    }
  }
}

// The same removal line stands in the journal twice, but there is one file to bring back. A second
// attempt would find the garbage copy already gone, so the count must be one restored and none
// failed.
TEST(JournalOrder, ALineWrittenTwiceIsRestoredOnce) {
  Home home(RemovalMethod::kGarbage);
  home.Picture("a.jpg");
  RemovalAction action(home.status, home.settings, home.setup);
  ASSERT_EQ(action.Remove(home.pics + "a.jpg"), std::nullopt);
  const JournalContent journal = ReadRemovalJournal(home.setup.journal_path);
  ASSERT_EQ(journal.removals.size(), 1u);
  std::ofstream(home.setup.journal_path, std::ios::app) << RemovalLine(journal.removals[0]);

  const UndoOutcome outcome = UndoRemovals(home.setup.journal_path, false);
  EXPECT_EQ(outcome.restored, 1);
  EXPECT_EQ(outcome.failed, 0) << outcome.Text();
  EXPECT_TRUE(home.Back("a.jpg"));
}

TEST(JournalOrder, AJournalWithoutPendingLinesReadsAsBefore) {
  // A journal of the form written before pending lines: removed lines only.
  Home home(RemovalMethod::kGarbage);
  // The files are put straight into the garbage folder and are absent from Pics/, as if two
  // earlier actions had removed them.
  const std::string garbage = home.settings.Garbage + "/";
  home.folder.Write("Garbage/a.jpg", "a.jpg");
  home.folder.Write("Garbage/b.jpg", "b.jpg");
  // The size is that of the file written above: the five bytes of "a.jpg". The second record can
  // share it, as "b.jpg" is just as long.
  const RemovalRecord a{.action = 1,
                        .time = "2026-01-02T03:04:05",
                        .method = RemovalMethod::kGarbage,
                        .size = 5,
                        .hash = "-",
                        .original = home.pics + "a.jpg",
                        .destination = garbage + "a.jpg"};
  RemovalRecord b = a;
  b.action = 2;
  b.original = home.pics + "b.jpg";
  b.destination = garbage + "b.jpg";
  std::ofstream(home.setup.journal_path) << RemovalLine(a) << RemovalLine(b);

  const JournalContent journal = ReadRemovalJournal(home.setup.journal_path);
  EXPECT_EQ(journal.removals, (std::vector<RemovalRecord>{a, b}));
  // A removal line with no pending line before it is a finished removal, not an unfinished one.
  EXPECT_TRUE(journal.unfinished.empty());
  EXPECT_TRUE(journal.warnings.empty());
  // The records belong to actions 1 and 2, so both come back only because all actions are asked
  // for.
  EXPECT_EQ(UndoRemovals(home.setup.journal_path, true).restored, 2);
  EXPECT_TRUE(home.Back("a.jpg"));
  EXPECT_TRUE(home.Back("b.jpg"));
}

}  // namespace
}  // namespace duovex
