// The stamps companion as untrusted input, and how its entries find their records: a damaged
// companion is ignored as a whole while the database loads in full, and an entry attaches only
// to the record it was written for, whatever an older version did to the three files.

#include "db/record_stamps.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "db/database.h"
#include "tests/db/db_fixtures.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

using test::DataFolder;
using test::SampleRecord;

// The values need their full width: a size beyond 32 bits, a time before 1970 (-3 ns) and an inode
// with its top bit set.
const std::vector<StampEntry> kTwoEntries = {
    {.path_hash = PathHash("/a.jpg"),
     .record_crc = 0x11223344,
     .stamp = {.size = 5'000'000'000,
               .mtime_ns = 1'700'000'000'123'456'789,
               .cut_fields = true,
               .ctime_ns = 1'700'000'100'987'654'321,
               .inode = 0xFEDCBA9876543210}},
    {.path_hash = PathHash("/b.jpg"),
     .record_crc = 0xA5A5A5A5,
     .stamp = {.size = 0, .mtime_ns = -3, .cut_fields = false}},
};

TEST(StampsFile, EntriesComeBackExactly) {
  EXPECT_EQ(ParseStamps(FormatStamps(kTwoEntries)), kTwoEntries);
  // An empty list must come back as a list. An optional without a value compares unequal to an
  // empty vector, so a refusal would fail here.
  EXPECT_EQ(ParseStamps(FormatStamps({})), std::vector<StampEntry>{});
}

TEST(StampsFile, AFirstVersionCompanionReadsWithoutChangeTimes) {
  std::vector<StampEntry> expected = kTwoEntries;
  for (StampEntry& entry : expected) entry.stamp.ctime_ns = 0, entry.stamp.inode = 0;
  const auto read = ParseStamps(test::FirstVersionStamps(kTwoEntries));
  EXPECT_EQ(read, expected);
  ASSERT_TRUE(read);
  // The old layout has no place for change time and inode, so both read as 0, and that counts as
  // unknown.
  EXPECT_FALSE((*read)[0].stamp.KnowsChangeTime());
  EXPECT_TRUE(kTwoEntries[0].stamp.KnowsChangeTime());
  // Damage is still damage in the old layout.
  std::string damaged = test::FirstVersionStamps(kTwoEntries);
  damaged[30] ^= 1;
  EXPECT_FALSE(ParseStamps(damaged));
}

struct DamageCase {
  const char* name;
  std::function<void(std::string&)> damage;
};

// GoogleTest finds this overload by the argument's type; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }

class DamagedStamps : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStamps, AreRejectedAsAWhole) {
  std::string bytes = FormatStamps(kTwoEntries);
  GetParam().damage(bytes);
  EXPECT_FALSE(ParseStamps(bytes));
}

// The database writes the companion itself, the test damages it on disk, and a second Database
// opens the folder. The damage may cost the stamps but no records, and opening must leave the
// database files as they were.
TEST_P(DamagedStamps, LeaveTheDatabaseWholeWithoutStamps) {
  DataFolder folder;
  folder.WriteAll(test::StoredDatabase({"/a.jpg", "/b.jpg"}));
  {
    // The block ends this Database before the companion is damaged, so nothing it still holds can
    // be written over the damage.
    Database database(folder.data());
    database.OpenDatabase();
    database.SetStamp(0, kTwoEntries[0].stamp);
    database.SetStamp(1, kTwoEntries[1].stamp);
    database.CloseDatabase();
  }
  std::string bytes = folder.Read(kStampsFileName);
  GetParam().damage(bytes);
  folder.Write(kStampsFileName, bytes);
  const test::DatabaseFiles stored = folder.ReadAll();

  Database database(folder.data());
  database.OpenDatabase();
  ASSERT_EQ(database.index().size(), 2u);
  EXPECT_FALSE(database.StampOf(0));
  EXPECT_FALSE(database.StampOf(1));
  EXPECT_EQ(folder.ReadAll(), stored);
}

// Makes a damage step that overwrites one byte, which must already exist. With reseal the checksum
// is renewed afterwards, so the reader has to refuse the field itself. The captures are copies
// because this function returns before the step runs.
std::function<void(std::string&)> SetByte(std::size_t at, char value, bool reseal) {
  return [=](std::string& bytes) {
    bytes[at] = value;
    if (reseal) test::Reseal(bytes);
  };
}

// Offsets follow the layout: version at 8, entry size at 12, a 64-bit little-endian count at 16,
// entries from 24, checksum in the last 4 bytes. CountHuge sets the top byte of the count, giving
// 0x7F00000000000002, which overflows 64 bits when multiplied by the entry size. NegativeSize sets
// the sign bit in the top byte of the first entry's size. The last lambda makes test names of the
// case names, so these must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedStamps,
    ::testing::Values(
        DamageCase{.name = "Empty", .damage = [](std::string& b) { b.clear(); }},
        DamageCase{.name = "HeaderOnly", .damage = [](std::string& b) { b.resize(24); }},
        DamageCase{.name = "CutInAnEntry", .damage = [](std::string& b) { b.resize(40); }},
        DamageCase{.name = "TrailerLost", .damage = [](std::string& b) { b.resize(b.size() - 4); }},
        DamageCase{.name = "TrailingBytes", .damage = [](std::string& b) { b += "x"; }},
        DamageCase{.name = "OtherMagic", .damage = SetByte(0, 'd', true)},
        DamageCase{.name = "OtherVersion", .damage = SetByte(8, 3, true)},
        DamageCase{.name = "FirstVersionWithNewEntries", .damage = SetByte(8, 1, true)},
        DamageCase{.name = "OtherEntrySize", .damage = SetByte(12, 40, true)},
        DamageCase{.name = "CountTooHigh", .damage = SetByte(16, 3, true)},
        DamageCase{.name = "CountHuge", .damage = SetByte(23, 0x7F, true)},
        DamageCase{.name = "FlippedEntryBit", .damage = SetByte(30, 0x55, false)},
        DamageCase{.name = "ChecksumWrong",
                   .damage = [](std::string& b) { b.back() = static_cast<char>(b.back() ^ 1); }},
        DamageCase{.name = "UnknownMode", .damage = SetByte(24 + 28, 2, true)},
        DamageCase{.name = "NegativeSize", .damage = SetByte(24 + 15, '\x80', true)},
        DamageCase{.name = "PaddingSet", .damage = SetByte(24 + 31, 1, true)}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(StampsFile, AFolderOrAnOversizedFileUnderTheNameIsIgnored) {
  DataFolder folder;
  std::filesystem::create_directory(folder.File(kStampsFileName));
  EXPECT_FALSE(ReadStamps(folder.File(kStampsFileName), 10));
  std::filesystem::remove(folder.File(kStampsFileName));
  folder.Write(kStampsFileName, FormatStamps(kTwoEntries));
  EXPECT_EQ(ReadStamps(folder.File(kStampsFileName), 2), kTwoEntries);
  // The bound is inclusive: two entries pass a bound of 2, while a bound of 1 refuses the file
  // whole instead of returning the first entry.
  EXPECT_FALSE(ReadStamps(folder.File(kStampsFileName), 1));
}

// The database an older version leaves after it sorted in a new file, fingerprinted one file
// again and optimised, with the companion of the version before still beside it.
TEST(StampsFile, AnEntryAttachesOnlyToTheRecordItWasWrittenFor) {
  DataFolder folder;
  const FileStamp a{.size = 1, .mtime_ns = 10, .cut_fields = true};
  const FileStamp b{.size = 2, .mtime_ns = 20, .cut_fields = false};
  const FileStamp c{.size = 3, .mtime_ns = 30, .cut_fields = true};
  {
    Database database(folder.data());
    database.OpenDatabase();
    database.AppendRecord("/a.jpg", SampleRecord(0), a);
    database.AppendRecord("/b.jpg", SampleRecord(1), b);
    database.AppendRecord("/c.jpg", SampleRecord(2), c);
    RecordingObserver observer;
    Status status(observer);
    database.AutoSaveDatabase(status);
    database.CloseDatabase();
  }
  // The older version's save: a new first name shifts every entry, /b.jpg has a new record,
  // and the records are renumbered in reverse.
  test::DatabaseFiles rewritten;
  // After the leading word come the record numbers in the order of the names: /0.jpg has record 3,
  // /a.jpg 2, /b.jpg 1 and /c.jpg 0. The idb is in record order, so /a.jpg still leads to
  // SampleRecord(0) and /c.jpg to SampleRecord(2), but /b.jpg now leads to SampleRecord(7).
  rewritten.nmb = test::Le32(3) + test::Le32(3) + test::Le32(2) + test::Le32(1) + test::Le32(0);
  rewritten.lst = "/0.jpg\r\n/a.jpg\r\n/b.jpg\r\n/c.jpg\r\n";
  rewritten.idb = test::RecordBytes(SampleRecord(2)) + test::RecordBytes(SampleRecord(7)) +
                  test::RecordBytes(SampleRecord(0)) + test::RecordBytes(SampleRecord(9));
  folder.WriteAll(rewritten);

  Database database(folder.data());
  database.OpenDatabase();
  ASSERT_EQ(database.index().size(), 4u);
  // /0.jpg has no entry in the companion. /b.jpg has one, but it was made for SampleRecord(1), so
  // a matching path alone must not be enough.
  EXPECT_FALSE(database.StampOf(0));
  EXPECT_EQ(database.StampOf(1), a);
  EXPECT_FALSE(database.StampOf(2));
  EXPECT_EQ(database.StampOf(3), c);
}

TEST(StampsFile, OptimisingKeepsEveryStampWithItsRecord) {
  test::TempFolder pictures;
  pictures.Write("a.jpg", "x");
  pictures.Write("c.jpg", "x");
  const std::string& at = pictures.path();
  DataFolder folder;
  Database database(folder.data());
  database.OpenDatabase();
  RecordingObserver observer;
  Status status(observer);
  // Appended in reverse, so that the records are renumbered by the optimisation.
  for (int k = 2; k >= 0; --k) {
    const std::string name = std::string(1, static_cast<char>('a' + k)) + ".jpg";
    // Size and time both equal k, so a stamp shows whose it is: 0 for a.jpg, 1 for b.jpg, 2 for
    // c.jpg.
    database.AppendRecord(at + name, SampleRecord(k), FileStamp{.size = k, .mtime_ns = k});
  }
  database.AutoSaveDatabase(status);
  database.OptimizeDatabase(status);  // b.jpg is gone
  ASSERT_EQ(database.index().size(), 2u);
  EXPECT_EQ(database.StampOf(0), (FileStamp{.size = 0, .mtime_ns = 0}));
  EXPECT_EQ(database.StampOf(1), (FileStamp{.size = 2, .mtime_ns = 2}));
  database.CloseDatabase();
  // Opened again to show that the stamps on disk moved with the records too, not just those in
  // memory.
  database.OpenDatabase();
  EXPECT_EQ(database.StampOf(0), (FileStamp{.size = 0, .mtime_ns = 0}));
  EXPECT_EQ(database.StampOf(1), (FileStamp{.size = 2, .mtime_ns = 2}));
}

}  // namespace
}  // namespace duovex
