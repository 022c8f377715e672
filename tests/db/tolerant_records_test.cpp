/*
 * Checks the store of records kept beside the ordinary ones, both as a file and in memory. The
 * first tests send entries through FormatTolerantEntries and ParseTolerantEntries, whole and
 * damaged. The last one fills a TolerantRecords with Put or from a file with Load and asks it
 * through Find, which answers with a record or a null pointer. An answer depends on three things
 * together: the path, the ordinary record and its stamp.
 */
#include "db/tolerant_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/db/db_fixtures.h"

namespace duovex {
namespace {

const FileStamp kStamp{.size = 1234, .mtime_ns = 99, .cut_fields = true, .ctime_ns = 7, .inode = 5};

// The second entry has a size of -1 and the untrusted time. The format must carry such a stamp
// unchanged and not take it for damage.
std::vector<TolerantEntry> TwoEntries() {
  return {{.path_hash = PathHash("/a.jpg"),
           .record_crc = 11,
           .stamp = kStamp,
           .record = test::SampleRecord(1)},
          {.path_hash = PathHash("/b.jpg"),
           .record_crc = 22,
           .stamp = {.size = -1, .mtime_ns = kUntrustedTime},
           .record = test::SampleRecord(2)}};
}

TEST(TolerantEntries, ComeBackAsWritten) {
  const std::vector<TolerantEntry> entries = TwoEntries();
  const std::optional<std::vector<TolerantEntry>> read =
      ParseTolerantEntries(FormatTolerantEntries(entries));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*read)[i].path_hash, entries[i].path_hash);
    EXPECT_EQ((*read)[i].record_crc, entries[i].record_crc);
    EXPECT_EQ((*read)[i].stamp, entries[i].stamp);
    EXPECT_EQ(test::RecordBytes((*read)[i].record), test::RecordBytes(entries[i].record));
  }
  EXPECT_TRUE(ParseTolerantEntries(FormatTolerantEntries({}))->empty());
}

// Anything but one whole companion of this version is nothing, never a guess.
TEST(TolerantEntries, ADamagedCompanionIsNothing) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    // Set where the checksum is to be renewed after the damage, so that the changed header field
    // or flag itself has to be noticed.
    bool reseal;
  };
  const std::vector<Case> cases = {
      {.name = "empty", .damage = [](std::string& b) { b.clear(); }, .reseal = false},
      {.name = "cut short",
       .damage = [](std::string& b) { b.resize(b.size() - 5); },
       .reseal = false},
      {.name = "a record byte changed",
       .damage = [](std::string& b) { b[300] ^= 1; },
       .reseal = false},
      {.name = "another magic", .damage = [](std::string& b) { b[0] = 'X'; }, .reseal = true},
      {.name = "another version", .damage = [](std::string& b) { b[8] = 2; }, .reseal = true},
      {.name = "another entry size", .damage = [](std::string& b) { b[12] ^= 4; }, .reseal = true},
      {.name = "a count beyond the entries",
       .damage = [](std::string& b) { b[16] = 3; },
       .reseal = true},
      {.name = "unknown flags", .damage = [](std::string& b) { b[24 + 12] |= 2; }, .reseal = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = FormatTolerantEntries(TwoEntries());
    c.damage(bytes);
    if (c.reseal) test::Reseal(bytes);
    EXPECT_FALSE(ParseTolerantEntries(bytes).has_value());
  }
}

// A kept record answers only for its path, the record it was made with and that record's
// stamp; two entries for one path answer for neither.
TEST(TolerantRecordsInMemory, AnswerOnlyForTheRecordAndStampTheyWereMadeWith) {
  test::TempFolder folder;
  const FingerprintRecord own = test::SampleRecord(3);
  // Differs from `own` in its crop state, so the byte comparison below shows that Find returns the
  // kept record and not the one it was asked with.
  FingerprintRecord cut = own;
  cut.CropState = kCropStateDone;
  TolerantRecords records;
  // A missing file leaves an empty store that can be filled as usual.
  records.Load(folder.path() + "missing", 10);
  ASSERT_NE(records.Put("/a.jpg", own, kStamp, cut), nullptr);
  ASSERT_NE(records.Find("/a.jpg", own, kStamp), nullptr);
  EXPECT_EQ(test::RecordBytes(*records.Find("/a.jpg", own, kStamp)), test::RecordBytes(cut));

  // Each of the next lookups changes one part of the key: another path, one bit of the record, a
  // time later by 1 ns, or no stamp at all.
  FingerprintRecord remade = own;
  remade.Cells[0] ^= 1;
  FileStamp later = kStamp;
  later.mtime_ns += 1;
  EXPECT_EQ(records.Find("/b.jpg", own, kStamp), nullptr);
  EXPECT_EQ(records.Find("/a.jpg", remade, kStamp), nullptr);
  EXPECT_EQ(records.Find("/a.jpg", own, later), nullptr);
  EXPECT_EQ(records.Find("/a.jpg", own, std::nullopt), nullptr);
  // Without a stamp a record is used once, never kept.
  records.Put("/a.jpg", own, std::nullopt, cut);
  // The Put without a stamp has also removed the record that was kept for this path before.
  EXPECT_EQ(records.Find("/a.jpg", own, kStamp), nullptr);

  const std::uint32_t crc = CrcOfRecord(own);
  // The checksum is that of `own`, the record Find is asked with, not that of the stored `cut`.
  // Both entries are equal and the file is intact, so the repeated path is the one reason for
  // finding nothing.
  std::vector<TolerantEntry> twice(
      2, TolerantEntry{
             .path_hash = PathHash("/a.jpg"), .record_crc = crc, .stamp = kStamp, .record = cut});
  const std::string path = folder.Write("twice", FormatTolerantEntries(twice));
  TolerantRecords loaded;
  loaded.Load(path, 10);
  EXPECT_EQ(loaded.Find("/a.jpg", own, kStamp), nullptr);
  // The same entry on its own is found, which proves that the entry was usable and the repetition
  // was at fault.
  twice.pop_back();
  const std::string once = folder.Write("once", FormatTolerantEntries(twice));
  TolerantRecords single;
  single.Load(once, 10);
  EXPECT_NE(single.Find("/a.jpg", own, kStamp), nullptr);
  // More entries than the bound lets in: none.
  TolerantRecords bounded;
  bounded.Load(once, 0);
  EXPECT_EQ(bounded.Find("/a.jpg", own, kStamp), nullptr);
}

}  // namespace
}  // namespace duovex
