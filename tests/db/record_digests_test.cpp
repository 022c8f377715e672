// The digests companion: entries come back exactly, damage of any kind makes every digest
// unknown while the database loads in full, the three database files do not change for its
// sake, and a digest stays with its record through saves and optimisation.

#include "db/record_digests.h"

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

constexpr Digest128 kContentA{.high = 0x0123456789ABCDEF, .low = 0xFEDCBA9876543210};
constexpr Digest128 kPixelsA{.high = 1, .low = 2};
constexpr Digest128 kContentB{.high = 0, .low = 0};  // a digest of zeros is still known

// The entries cover both digests, content only and pixels only, so a missing digest has to survive
// the round trip as missing, distinct from one made of zeros.
const std::vector<DigestEntry> kEntries = {
    {.path_hash = PathHash("/a.jpg"),
     .record_crc = 0x11223344,
     .digests = {.content = kContentA, .pixels = kPixelsA}},
    {.path_hash = PathHash("/b.jpg"),
     .record_crc = 7,
     .digests = {.content = kContentB, .pixels = {}}},
    {.path_hash = PathHash("/c.jpg"),
     .record_crc = 8,
     .digests = {.content = {}, .pixels = kPixelsA}},
};

TEST(DigestsFile, EntriesComeBackExactly) {
  EXPECT_EQ(ParseDigests(FormatDigests(kEntries)), kEntries);
  EXPECT_EQ(ParseDigests(FormatDigests({})), std::vector<DigestEntry>{});
  // A 24-byte header, 48 bytes for each entry and 4 closing bytes: 172 for these three.
  EXPECT_EQ(FormatDigests(kEntries).size(), 24u + 3 * 48 + 4);
}

struct DamageCase {
  const char* name;
  // Applied to two different files, the formatted kEntries and the companion that a database
  // wrote, so a damage may rely only on the layout they share.
  std::function<void(std::string&)> damage;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
// instead of a raw dump of the object.
void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }

// With reseal the closing checksum is made to fit the changed byte, so the file has to be refused
// for the field itself. Without it the checksum is what reveals the change. The lambda captures by
// value because it outlives this call.
std::function<void(std::string&)> SetByte(std::size_t at, char value, bool reseal) {
  return [=](std::string& bytes) {
    bytes[at] = value;
    if (reseal) test::Reseal(bytes);
  };
}

class DamagedDigests : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDigests, LeaveTheDatabaseWholeWithEveryDigestUnknown) {
  std::string bytes = FormatDigests(kEntries);
  GetParam().damage(bytes);
  // One bad byte discards the whole list; the parser does not return the entries that are still
  // readable.
  EXPECT_FALSE(ParseDigests(bytes));

  DataFolder folder;
  folder.WriteAll(test::StoredDatabase({"/a.jpg", "/b.jpg"}));
  {
    // The inner scope ends this database before its files are altered. The companion is read back
    // only after CloseDatabase, so it holds the digests added here.
    Database database(folder.data());
    database.OpenDatabase();
    database.AddDigests(0, {.content = kContentA, .pixels = kPixelsA});
    database.AddDigests(1, {.content = kContentB, .pixels = {}});
    database.CloseDatabase();
  }
  std::string stored_digests = folder.Read(kDigestsFileName);
  GetParam().damage(stored_digests);
  folder.Write(kDigestsFileName, stored_digests);
  // Taken after the damage and before the next open, so the comparison at the end shows that
  // opening did not rewrite these files.
  const test::DatabaseFiles stored = folder.ReadAll();

  Database database(folder.data());
  database.OpenDatabase();
  // An assertion that stops the test, since the lookups below need records 0 and 1 to exist.
  ASSERT_EQ(database.index().size(), 2u);
  EXPECT_EQ(database.DigestsOf(0), FileDigests{});
  EXPECT_EQ(database.DigestsOf(1), FileDigests{});
  EXPECT_EQ(folder.ReadAll(), stored);
}

// Offsets below 24 fall in the header, and 24 + n is byte n of the first entry. Byte 12 of an
// entry follows the 8-byte path hash and the 4-byte record checksum. Cutting to 40 bytes leaves 16
// of the first entry's 48. CountHuge sets the top byte of the 8-byte count, so that count times 48
// no longer fits in 64 bits. The case names become part of the test names, so they must be unique
// and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDigests,
    ::testing::Values(
        DamageCase{.name = "Empty", .damage = [](std::string& b) { b.clear(); }},
        DamageCase{.name = "HeaderOnly", .damage = [](std::string& b) { b.resize(24); }},
        DamageCase{.name = "CutInAnEntry", .damage = [](std::string& b) { b.resize(40); }},
        DamageCase{.name = "TrailingBytes", .damage = [](std::string& b) { b += "x"; }},
        DamageCase{.name = "OtherMagic", .damage = SetByte(0, 'd', true)},
        DamageCase{.name = "OtherVersion", .damage = SetByte(8, 2, true)},
        DamageCase{.name = "OtherEntrySize", .damage = SetByte(12, 40, true)},
        DamageCase{.name = "CountTooHigh", .damage = SetByte(16, 9, true)},
        DamageCase{.name = "CountHuge", .damage = SetByte(23, 0x7F, true)},
        DamageCase{.name = "FlippedDigestBit", .damage = SetByte(24 + 20, 0x55, false)},
        DamageCase{.name = "UnknownFlag", .damage = SetByte(24 + 12, 4, true)},
        DamageCase{.name = "ChecksumWrong",
                   .damage = [](std::string& b) { b.back() = static_cast<char>(b.back() ^ 1); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(DigestsFile, TheThreeDatabaseFilesDoNotChangeForThem) {
  // Each call works in a fresh folder with the same names, records and stamps, so the digests are
  // the only difference between the two results.
  const auto save = [](bool with_digests) {
    DataFolder folder;
    Database database(folder.data());
    database.OpenDatabase();
    database.AppendRecord(
        "/b.jpg", SampleRecord(1), FileStamp{.size = 1, .mtime_ns = 1},
        with_digests ? FileDigests{.content = kContentA, .pixels = {}} : FileDigests{});
    database.AppendRecord(
        "/a.jpg", SampleRecord(2), std::nullopt,
        with_digests ? FileDigests{.content = {}, .pixels = kPixelsA} : FileDigests{});
    RecordingObserver observer;
    Status status(observer);
    database.AutoSaveDatabase(status);
    database.CloseDatabase();
    return folder.ReadAll();
  };
  EXPECT_EQ(save(true), save(false));
}

TEST(DigestsFile, AMissingCompanionLeavesEveryDigestUnknown) {
  DataFolder folder;
  folder.WriteAll(test::StoredDatabase({"/a.jpg"}));
  Database database(folder.data());
  database.OpenDatabase();
  // The record itself must load; only its digests are unknown.
  ASSERT_EQ(database.index().size(), 1u);
  EXPECT_EQ(database.DigestsOf(0), FileDigests{});
}

// A digest describes the bytes its record was made from: after a save by a version that
// rewrote the records, only the unchanged record keeps its digests; optimisation renumbers
// records and the digests move with them.
TEST(DigestsFile, ADigestStaysWithItsRecord) {
  // Real files for a.jpg and c.jpg only. The records use full paths into this folder, so
  // optimisation finds b.jpg missing and drops its record.
  test::TempFolder pictures;
  const std::string& at = pictures.path();
  for (const char* name : {"a.jpg", "c.jpg"}) pictures.Write(name, "x");
  DataFolder folder;
  RecordingObserver observer;
  Status status(observer);
  {
    Database database(folder.data());
    database.OpenDatabase();
    // Appended in reverse, so that the optimisation renumbers the records.
    for (int k = 2; k >= 0; --k) {
      const std::string name = std::string(1, static_cast<char>('a' + k)) + ".jpg";
      // The digest's low half is k + 1, which marks its owner: a.jpg has 1, b.jpg 2 and c.jpg 3.
      database.AppendRecord(
          at + name, SampleRecord(k), std::nullopt,
          {.content = Digest128{.high = 0, .low = std::uint64_t(k) + 1}, .pixels = {}});
    }
    database.AutoSaveDatabase(status);
    database.OptimizeDatabase(status);  // b.jpg is gone
    database.CloseDatabase();
  }
  // A new object, so the digests checked below come from the disk and not from memory.
  Database database(folder.data());
  database.OpenDatabase();
  ASSERT_EQ(database.index().size(), 2u);
  // Record 0 is now a.jpg with 1 and record 1 is c.jpg with 3. Digests left in the order of
  // appending would give 3 and 2 instead.
  EXPECT_EQ(database.DigestsOf(0).content, (Digest128{.high = 0, .low = 1}));
  EXPECT_EQ(database.DigestsOf(1).content, (Digest128{.high = 0, .low = 3}));
  // Adding a digest keeps the one that is not given.
  database.AddDigests(1, {.content = {}, .pixels = kPixelsA});
  EXPECT_EQ(database.DigestsOf(1),
            (FileDigests{.content = Digest128{.high = 0, .low = 3}, .pixels = kPixelsA}));
  // Closing stores the added pixel digest, which the last check reads back after the reopening.
  database.CloseDatabase();

  // Another record under the first name, as an older version would save it.
  test::DatabaseFiles rewritten = folder.ReadAll();
  // Only the first kRecordSize bytes are replaced. The path and the record count stay the same, so
  // the checksum kept with the digest entry is what tells that record 0 is a different one.
  rewritten.idb = test::RecordBytes(SampleRecord(9)) + rewritten.idb.substr(kRecordSize);
  folder.WriteAll(rewritten);
  database.OpenDatabase();
  EXPECT_EQ(database.DigestsOf(0), FileDigests{});
  // The neighbour keeps its digests: a record that no longer matches loses its own entry, whereas
  // a damaged companion loses them all.
  EXPECT_EQ(database.DigestsOf(1).pixels, kPixelsA);
}

}  // namespace
}  // namespace duovex
