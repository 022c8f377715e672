/*
 * Exercises how Database keeps its index on disk: a names file, an index file of 32-bit values and
 * a file of fixed-size records. Each test works in its own DataFolder, puts files there or lets a
 * Database write them, then compares the raw bytes or what a second Database loads. The index file
 * starts with the position of the last sorted name, followed by one record number per name in
 * sorted order. A parameterised suite damages a good three-record set in one way per case and
 * expects the empty state back.
 */
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/error.h"
#include "db/database.h"
#include "tests/db/allocation_probe.h"
#include "tests/db/db_fixtures.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

using test::DatabaseFiles;
using test::DataFolder;
using test::kEmptyFiles;
using test::Le32;
using test::RecordBytes;
using test::SampleRecord;

// The position of the last sorted entry is one less than their number, so -1 stands for none,
// while 0 would mean one entry.
void ExpectEmpty(const Database& database) {
  EXPECT_TRUE(database.index().empty());
  EXPECT_TRUE(database.records().empty());
  EXPECT_EQ(database.last_sorted(), -1);
}

TEST(DatabaseFiles, FirstStartCreatesTheEmptyFiles) {
  DataFolder folder;
  Database database(folder.data());
  database.OpenDatabase();
  ExpectEmpty(database);
  // Read before any save or close, so the files must have been written by OpenDatabase itself.
  EXPECT_EQ(folder.ReadAll(), kEmptyFiles);
  EXPECT_TRUE(database.is_open());
}

TEST(DatabaseFiles, ThreeRecordsAreSavedByteExactAndLoadBack) {
  DataFolder folder;
  {
    RecordingObserver observer;
    Status status(observer);
    Database database(folder.data());
    database.OpenDatabase();
    // Added out of order: record k keeps slot k, the index is sorted by name.
    database.AddToDatabase("/pics/b.jpg", SampleRecord(0));
    database.AddToDatabase("/pics/B.jpg", SampleRecord(1));
    database.AddToDatabase("/pics/a.jpg", SampleRecord(2));
    database.AutoSaveDatabase(status);
    // Sorting is by byte value, so capital B (0x42) comes before a (0x61). The index file
    // therefore holds 2 as the last position, then record numbers 1, 2, 0, while the records stay
    // in slot order 0, 1, 2.
    const DatabaseFiles expected{
        .nmb = Le32(2) + Le32(1) + Le32(2) + Le32(0),
        .lst = "/pics/B.jpg\r\n/pics/a.jpg\r\n/pics/b.jpg\r\n",
        .idb = RecordBytes(SampleRecord(0)) + RecordBytes(SampleRecord(1)) +
               RecordBytes(SampleRecord(2)),
    };
    EXPECT_EQ(folder.ReadAll(), expected);
    database.CloseDatabase();
    // Closing after a save must reproduce the same bytes, not append or reorder anything.
    EXPECT_EQ(folder.ReadAll(), expected);
  }
  Database reopened(folder.data());
  reopened.OpenDatabase();
  EXPECT_EQ(reopened.last_sorted(), 2);
  const std::vector<TDBasePair> expected_index{
      {"/pics/B.jpg", 1}, {"/pics/a.jpg", 2}, {"/pics/b.jpg", 0}};
  EXPECT_EQ(reopened.index(), expected_index);
  // Fatal on a wrong size, because the loop below dereferences slots 0 to 2.
  ASSERT_EQ(reopened.records().size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(RecordBytes(*reopened.records()[k]), RecordBytes(SampleRecord(k))) << k;
  }
}

TEST(DatabaseFiles, UnsortedTailIsNotWrittenAndGoneAtTheNextStart) {
  DataFolder folder;
  const DatabaseFiles stored = test::StoredDatabase({"/a.bmp", "/c.bmp"});
  folder.WriteAll(stored);
  {
    Database database(folder.data());
    database.OpenDatabase();
    // Added without a following AutoSaveDatabase, so the entry counts in the index but stays
    // outside the sorted part, which is what CloseDatabase writes.
    database.AddToDatabase("/b.bmp", SampleRecord(7));
    EXPECT_EQ(database.index().size(), 3u);
    database.CloseDatabase();
  }
  EXPECT_EQ(folder.ReadAll(), stored);
  Database reopened(folder.data());
  reopened.OpenDatabase();
  EXPECT_EQ(reopened.index().size(), 2u);
  EXPECT_EQ(reopened.FindInDatabase("/b.bmp"), -1);
}

TEST(DatabaseFiles, SavingAnEmptyDatabaseWritesWhatCreateWrites) {
  DataFolder folder;
  // The leftover content has to be replaced in full, although this Database was never opened.
  folder.WriteAll({.nmb = "junk", .lst = "x\r\n", .idb = "y"});
  Database database(folder.data());
  database.SaveDatabase();
  EXPECT_EQ(folder.ReadAll(), kEmptyFiles);
}

TEST(DatabaseFiles, NamesMayEndWithLoneLineBreaksAndTheLastMayLackOne) {
  DataFolder folder;
  DatabaseFiles files = test::StoredDatabase({"/a", "/b", "/c"});
  // Covers a lone LF, a lone CR and a last name that stops at the end of the file; the index and
  // records files still describe three entries.
  files.lst = "/a\n/b\r/c";
  folder.WriteAll(files);
  Database database(folder.data());
  database.OpenDatabase();
  ASSERT_EQ(database.index().size(), 3u);
  EXPECT_EQ(database.index()[0].FilePath, "/a");
  EXPECT_EQ(database.index()[1].FilePath, "/b");
  EXPECT_EQ(database.index()[2].FilePath, "/c");
}

TEST(DatabaseFiles, LineEndsAndNamesMayStraddleTheReadBlocks) {
  DataFolder folder;
  // The names file is read in blocks of 64 KiB: the first CR LF is split across the first
  // boundary, the third name runs across the second.
  const std::string first = "/" + std::string(65534, 'a');
  const std::string second = "/b";
  const std::string third = "/" + std::string(70000, 'c');
  DatabaseFiles files = test::StoredDatabase({first, second, third});
  // Guards the set-up: the first name fills offsets 0 to 65534, so its CR is the last byte of
  // block one and its LF the first of block two. The third name starts at 65541 and runs past the
  // next boundary at 131072.
  ASSERT_EQ(files.lst.substr(65535, 2), "\r\n");
  folder.WriteAll(files);
  Database database(folder.data());
  database.OpenDatabase();
  ASSERT_EQ(database.index().size(), 3u);
  EXPECT_EQ(database.index()[0].FilePath, first);
  EXPECT_EQ(database.index()[1].FilePath, second);
  EXPECT_EQ(database.index()[2].FilePath, third);
}

TEST(DatabaseFiles, DataBeyondTheCountIsIgnored) {
  DataFolder folder;
  DatabaseFiles files = test::StoredDatabase({"/a", "/b"});
  // The stored last position stays 1, so two entries are read. The extra 77 would be an invalid
  // record number if it were looked at.
  files.nmb += Le32(77);
  files.lst += "/zzz\r\n";
  files.idb += RecordBytes(SampleRecord(9)) + "tail";
  folder.WriteAll(files);
  Database database(folder.data());
  database.OpenDatabase();
  EXPECT_EQ(database.index().size(), 2u);
  EXPECT_EQ(database.records().size(), 2u);
}

// Every kind of damage resets to an empty database, silently, and rewrites all three files.
struct DamageCase {
  // Also becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<void(const DataFolder&)> damage;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamageCase.
void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }

class DatabaseDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DatabaseDamage, ResetsToEmptyWithoutABigAllocation) {
  DataFolder folder;
  folder.WriteAll(test::StoredDatabase({"/a.jpg", "/b.jpg", "/c.jpg"}));
  GetParam().damage(folder);
  Database database(folder.data());
  // Reset after the fixture and the damage have run, so that their own buffers do not count
  // towards the limit.
  test::ResetLargestAllocation();
  EXPECT_NO_THROW(database.OpenDatabase());
  // The largest honest buffer is the 1 MiB write buffer of the files written afresh; a count
  // believed before the file sizes would ask for gigabytes.
  EXPECT_LE(test::LargestAllocation(), 1u << 20);
  ExpectEmpty(database);
  EXPECT_EQ(folder.ReadAll(), kEmptyFiles);
}

// Builds a damage step that keeps only the first bytes of a file. With three entries the index
// file has 4 + 3 * 4 = 16 bytes, so keeping 12 drops one record number; each name line has 8
// bytes, so keeping 16 leaves two names.
const auto kCut = [](const char* name, std::size_t keep) {
  return [name, keep](const DataFolder& folder) {
    folder.Write(name, folder.Read(name).substr(0, keep));
  };
};

INSTANTIATE_TEST_SUITE_P(
    Table, DatabaseDamage,
    ::testing::Values(
        DamageCase{"NamesMissing",
                   [](const DataFolder& f) { std::filesystem::remove(f.File(kNamesFileName)); }},
        DamageCase{"IndexMissing",
                   [](const DataFolder& f) { std::filesystem::remove(f.File(kIndexFileName)); }},
        DamageCase{"RecordsMissing",
                   [](const DataFolder& f) { std::filesystem::remove(f.File(kRecordsFileName)); }},
        DamageCase{"IndexEmpty", kCut(kIndexFileName, 0)},
        DamageCase{"IndexShortOfOneValue", kCut(kIndexFileName, 12)},
        DamageCase{"RecordsShortOfOneByte", kCut(kRecordsFileName, 3 * kRecordSize - 1)},
        DamageCase{"NamesShortOfALine", kCut(kNamesFileName, 16)},
        DamageCase{"RecordIndexOutOfRange",
                   [](const DataFolder& f) {
                     // Three records allow numbers 0 to 2, so 3 is the first one past the end.
                     f.Write(kIndexFileName, Le32(2) + Le32(0) + Le32(3) + Le32(1));
                   }},
        DamageCase{"RecordIndexNegative",
                   [](const DataFolder& f) {
                     f.Write(kIndexFileName, Le32(2) + Le32(0) + Le32(-1) + Le32(1));
                   }},
        DamageCase{"RecordIndexRepeated",
                   [](const DataFolder& f) {
                     // Each number is in range, but record 0 is used twice and record 1 not at
                     // all.
                     f.Write(kIndexFileName, Le32(2) + Le32(0) + Le32(2) + Le32(0));
                   }},
        DamageCase{"CountBelowMinusOne",
                   [](const DataFolder& f) { f.Write(kIndexFileName, Le32(-2)); }},
        DamageCase{"AbsurdCountInAFourByteFile",
                   [](const DataFolder& f) { f.Write(kIndexFileName, Le32(0x7FFFFFFF)); }},
        DamageCase{"AbsurdCountWithLongEnoughNames",
                   [](const DataFolder& f) {
                     // Both files are larger here but still far too small for the count: 65536
                     // bytes after the first value hold only 16384 record numbers.
                     f.Write(kIndexFileName, Le32(0x7FFFFFFF) + std::string(1 << 16, '\0'));
                     f.Write(kNamesFileName, std::string(1 << 16, '\n'));
                   }},
        DamageCase{"IndexIsAFifo",
                   [](const DataFolder& f) {
                     // Opening a FIFO for reading normally blocks until a writer appears, so a
                     // plain open would hang the test instead of failing it.
                     std::filesystem::remove(f.File(kIndexFileName));
                     ASSERT_EQ(::mkfifo(f.File(kIndexFileName).c_str(), 0600), 0);
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(DatabaseFiles, InterruptedSaveLeavesTheOldDatabase) {
  DataFolder folder;
  const DatabaseFiles stored = test::StoredDatabase({"/a.jpg", "/b.jpg", "/c.jpg"});
  folder.WriteAll(stored);
  {
    RecordingObserver observer;
    Status status(observer);
    Database database(folder.data());
    database.OpenDatabase();
    database.AddToDatabase("/d.jpg", SampleRecord(3));
    // A folder under the names file's temporary name makes the save fail after it has
    // written the index file in full.
    std::filesystem::create_directory(folder.File(std::string(kNamesFileName) + ".new"));
    EXPECT_THROW(database.AutoSaveDatabase(status), IoError);
    // The finished index file must not be left under its temporary name once the save has failed.
    EXPECT_FALSE(std::filesystem::exists(folder.File(std::string(kIndexFileName) + ".new")));
  }
  // No file may be replaced before the new ones are complete, or a new index would sit beside old
  // names. The blocking folder is still there when the database is reopened, so loading must not
  // depend on it.
  EXPECT_EQ(folder.ReadAll(), stored);
  Database reopened(folder.data());
  reopened.OpenDatabase();
  EXPECT_EQ(reopened.index().size(), 3u);
}

TEST(DatabaseFiles, AStaleTemporaryLinkIsNeverFollowed) {
  DataFolder folder;
  const std::string victim = folder.root().Write("victim.txt", "keep me");
  // New files are first written under a ".new" name; writing through this link would overwrite the
  // victim's content.
  std::filesystem::create_symlink(victim, folder.File(std::string(kRecordsFileName) + ".new"));
  Database database(folder.data());
  database.OpenDatabase();
  EXPECT_EQ(test::ReadFile(victim), "keep me");
  EXPECT_EQ(folder.ReadAll(), kEmptyFiles);
}

TEST(DatabaseFiles, CloseSavesEmptiesAndIsHarmlessWhenNotOpen) {
  DataFolder folder;
  Database never_opened(folder.data());
  never_opened.CloseDatabase();
  EXPECT_FALSE(std::filesystem::exists(folder.File(kIndexFileName)));

  Database database(folder.data());
  database.OpenDatabase();
  RecordingObserver observer;
  Status status(observer);
  database.AddToDatabase("/x.gif", SampleRecord(4));
  database.AutoSaveDatabase(status);
  // Spoils the file after the save, so the final check passes only if CloseDatabase writes again.
  // One entry gives last position 0 and record number 0.
  folder.Write(kIndexFileName, "stale");
  database.CloseDatabase();
  EXPECT_FALSE(database.is_open());
  ExpectEmpty(database);
  EXPECT_EQ(folder.Read(kIndexFileName), Le32(0) + Le32(0));
}

TEST(DatabaseFiles, APathWithALineBreakIsNeverStored) {
  DataFolder folder;
  RecordingObserver observer;
  Status status(observer);
  {
    Database database(folder.data());
    database.OpenDatabase();
    // The caller still gets a usable record, but the path is kept out of the index, since its line
    // break would read back as two names.
    const RecordPtr odd = database.AddToDatabase("/odd\nname.jpg", SampleRecord(1));
    database.AddToDatabase("/plain.jpg", SampleRecord(2));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->Height, SampleRecord(1).Height);
    EXPECT_EQ(database.index().size(), 1u);
    database.AutoSaveDatabase(status);
    database.CloseDatabase();
  }
  Database reopened(folder.data());
  reopened.OpenDatabase();
  ASSERT_EQ(reopened.index().size(), 1u);
  EXPECT_EQ(reopened.index()[0].FilePath, "/plain.jpg");
  // The remaining name must still lead to its own record, not to that of the rejected path.
  EXPECT_EQ(reopened.RecordOf(0)->Height, SampleRecord(2).Height);
}

// More records than one block of the load, read with one thread and with several: the same
// index, records and stamps, and the files left as they were.
TEST(DatabaseFiles, ALoadOnSeveralThreadsGivesTheOneThreadLists) {
  constexpr int kRecords = 20'000;
  DataFolder folder;
  {
    RecordingObserver observer;
    Status status(observer);
    Database database(folder.data());
    database.OpenDatabase();
    for (int k = 0; k < kRecords; ++k) {
      // Every third record without a stamp, the others each with their own.
      std::optional<FileStamp> stamp;
      if (k % 3 != 0) stamp = FileStamp{.size = k, .mtime_ns = 7 * k, .ctime_ns = 9, .inode = 11u};
      // 7919 shares no factor with 20000, so the names are distinct but arrive out of order: k =
      // 1, 2, 3 give 7919, 15838, 3757.
      database.AppendRecord("/pics/" + std::to_string(k * 7919 % kRecords) + ".jpg",
                            SampleRecord(k), stamp);
    }
    database.AutoSaveDatabase(status);
    database.CloseDatabase();
  }
  const DatabaseFiles stored = folder.ReadAll();
  // Calls LoadDatabase directly, with the thread count set beforehand, and returns the object so
  // that two loads can be compared side by side.
  const auto load = [&](int threads) {
    auto database = std::make_unique<Database>(folder.data());
    database->set_threads(threads);
    database->LoadDatabase();
    return database;
  };
  const std::unique_ptr<Database> reference = load(1);
  ASSERT_EQ(reference->index().size(), std::size_t{kRecords});
  for (const int threads : {2, 5}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::unique_ptr<Database> loaded = load(threads);
    EXPECT_EQ(loaded->index(), reference->index());
    EXPECT_EQ(loaded->last_sorted(), reference->last_sorted());
    for (int k = 0; k < kRecords; ++k) {
      // Fatal, so a faulty load stops at the first differing record instead of reporting
      // thousands.
      ASSERT_EQ(RecordBytes(*loaded->records()[k]), RecordBytes(*reference->records()[k])) << k;
      ASSERT_EQ(loaded->StampOf(k), reference->StampOf(k)) << k;
    }
  }
  // Compared inside EXPECT_TRUE so that a mismatch does not print the whole files.
  EXPECT_TRUE(folder.ReadAll() == stored);
}

}  // namespace
}  // namespace duovex
