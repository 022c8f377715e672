// A kill at every single step of a save, of an optimisation, and of the start that follows
// one: the next start finds exactly the old database and companion or exactly the new ones,
// never a mix of the two and never an empty database in place of a good one.

#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "db/database.h"
#include "tests/db/db_fixtures.h"
#include "tests/db/step_kill.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

using test::ChildEnd;
using test::DatabaseFiles;
using test::DataFolder;
using test::Describe;
using test::KillAfterStep;
using test::RunInChild;
using test::SampleRecord;
using test::StepRecorder;

struct ChangeCase {
  const char* name;
  // The stored database before the change; `pictures` is a folder for files it names.
  std::function<DatabaseFiles(const test::TempFolder& pictures)> before;
  // The change, on the opened database; it ends with one save.
  std::function<void(Database&, Status&)> change;
};

void PrintTo(const ChangeCase& row, std::ostream* out) { *out << row.name; }

// Opens the database, then runs the change with `steps` watching the files.
void OpenAndChange(const DataFolder& folder, const ChangeCase& row, FileStepObserver* steps) {
  RecordingObserver observer;
  Status status(observer);
  Database database(folder.data());
  database.OpenDatabase();
  database.set_step_observer(steps);
  row.change(database, status);
}

// Opens the database as the next start would, with `steps` watching.
void Open(const DataFolder& folder, FileStepObserver* steps) {
  Database database(folder.data());
  database.set_step_observer(steps);
  database.OpenDatabase();
}

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::set<std::string> kCleanFolder = {kIndexFileName,  kNamesFileName,   kRecordsFileName,
                                            kStampsFileName, kDigestsFileName, "duovex.lock"};

// The three files and their companions of file stamps and digests, which change as one set.
struct StoredSet {
  DatabaseFiles files;
  std::string stamps;
  std::string digests;
  bool operator==(const StoredSet& other) const {
    return files == other.files && stamps == other.stamps && digests == other.digests;
  }
};

StoredSet ReadSet(const DataFolder& folder) {
  return {folder.ReadAll(), folder.Read(kStampsFileName), folder.Read(kDigestsFileName)};
}

void WriteSet(const DataFolder& folder, const StoredSet& set) {
  folder.WriteAll(set.files);
  folder.Write(kStampsFileName, set.stamps);
  folder.Write(kDigestsFileName, set.digests);
}

// Gives every stored record a stamp of its own and saves, so that the set to change has a
// companion whose entries a mix of old and new files would bind to the wrong record.
StoredSet WithStamps(const DatabaseFiles& files) {
  DataFolder folder;
  folder.WriteAll(files);
  Database database(folder.data());
  database.OpenDatabase();
  for (int k = 0; k < static_cast<int>(database.index().size()); ++k) {
    database.SetStamp(k,
                      FileStamp{.size = 100 + k, .mtime_ns = 1000 * k, .cut_fields = k % 2 == 0});
    const auto seed = static_cast<std::uint64_t>(k);
    database.AddDigests(k, {.content = Digest128{.high = seed, .low = ~seed}, .pixels = {}});
  }
  database.CloseDatabase();
  return ReadSet(folder);
}

class InterruptedChange : public ::testing::TestWithParam<ChangeCase> {
 protected:
  // What the change writes when nothing stops it, and the steps it takes on the way.
  void SetUp() override {
    before_ = WithStamps(GetParam().before(pictures_));
    DataFolder folder;
    WriteSet(folder, before_);
    StepRecorder recorder;
    OpenAndChange(folder, GetParam(), &recorder);
    after_ = ReadSet(folder);
    ASSERT_NE(before_.stamps, after_.stamps);
    steps_ = recorder.steps;
    ASSERT_NE(before_, after_);
    ASSERT_FALSE(steps_.empty());
  }

  // A folder holding `before_`, and a child that ran the change up to step `kill_after`.
  void KillChangeAfter(const DataFolder& folder, int kill_after) {
    WriteSet(folder, before_);
    const ChildEnd end = RunInChild([&] {
      KillAfterStep kill(kill_after);
      OpenAndChange(folder, GetParam(), &kill);
    });
    ASSERT_EQ(end, ChildEnd::kKilled) << Describe(steps_[kill_after - 1]);
  }

  // Opens the folder as the next start would and tells whether it found the new database.
  bool OpenFindsNew(const DataFolder& folder, const std::string& context) {
    Open(folder, nullptr);
    const StoredSet found = ReadSet(folder);
    EXPECT_TRUE(found == before_ || found == after_) << context << ": a mixed or reset database";
    EXPECT_EQ(FolderEntries(folder.data()), kCleanFolder) << context;
    return found == after_;
  }

  test::TempFolder pictures_;
  StoredSet before_;
  StoredSet after_;
  std::vector<test::StepSeen> steps_;
};

TEST_P(InterruptedChange, EveryKillLeavesTheOldSetOrTheNew) {
  bool committed = false;
  for (int k = 1; k <= static_cast<int>(steps_.size()); ++k) {
    const std::string context = "killed after " + Describe(steps_[k - 1]);
    DataFolder folder;
    KillChangeAfter(folder, k);
    if (HasFatalFailure()) return;
    const bool found_new = OpenFindsNew(folder, context);
    // Once the change has committed, no later kill may bring the old set back.
    EXPECT_TRUE(found_new || !committed) << context;
    committed = committed || found_new;
  }
  // The last step comes after the commit.
  EXPECT_TRUE(committed);
}

TEST_P(InterruptedChange, AKillDuringTheNextStartIsFinishedByTheOneAfter) {
  for (int k = 1; k <= static_cast<int>(steps_.size()); ++k) {
    DataFolder reference;
    KillChangeAfter(reference, k);
    if (HasFatalFailure()) return;
    const bool expect_new = OpenFindsNew(reference, "reference");

    for (int m = 1;; ++m) {
      const std::string context = "change killed after " + Describe(steps_[k - 1]) +
                                  ", start after step " + std::to_string(m);
      DataFolder folder;
      KillChangeAfter(folder, k);
      if (HasFatalFailure()) return;
      const ChildEnd start = RunInChild([&] {
        KillAfterStep kill(m);
        Open(folder, &kill);
      });
      ASSERT_NE(start, ChildEnd::kThrew) << context;
      ASSERT_NE(start, ChildEnd::kCrashed) << context;
      EXPECT_EQ(OpenFindsNew(folder, context), expect_new) << context;
      if (start == ChildEnd::kReturned) break;  // the start took fewer than m steps
    }
  }
}

DatabaseFiles ThreeStored(const test::TempFolder&) {
  return test::StoredDatabase({"/a.jpg", "/b.jpg", "/c.jpg"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedChange,
    ::testing::Values(ChangeCase{.name = "AutoSave",
                                 .before = ThreeStored,
                                 .change =
                                     [](Database& database, Status& status) {
                                       database.AppendRecord("/0.jpg", SampleRecord(10),
                                                             FileStamp{.size = 7, .mtime_ns = 70});
                                       database.AppendRecord("/d.jpg", SampleRecord(11),
                                                             FileStamp{.size = 8, .mtime_ns = 80});
                                       database.AutoSaveDatabase(status);
                                     }},
                      ChangeCase{.name = "Close",
                                 .before = ThreeStored,
                                 .change =
                                     [](Database& database, Status&) {
                                       database.ReplaceRecord(1, SampleRecord(12));
                                       database.CloseDatabase();
                                     }},
                      ChangeCase{
                          .name = "Optimize",
                          // Entries 1 and 3 name missing files: the optimisation drops them and
                          // renumbers the records, so any mix of old and new files binds a name to
                          // another file's record or fails to load.
                          .before =
                              [](const test::TempFolder& pictures) {
                                for (const char* name : {"a.jpg", "c.jpg", "e.jpg"}) {
                                  pictures.Write(name, "picture");
                                }
                                const std::string& at = pictures.path();
                                return test::StoredDatabase({at + "a.jpg", at + "b.jpg",
                                                             at + "c.jpg", at + "d.jpg",
                                                             at + "e.jpg"});
                              },
                          .change = [](Database& database,
                                       Status& status) { database.OptimizeDatabase(status); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace duovex
