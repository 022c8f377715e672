/*
 * Checks the path index of Database: how a lookup searches it, how appended entries wait behind
 * the sorted part, and what sorting, saving and optimising do to it. Tests lay small databases out
 * in a temporary folder, open them, and compare the index, the records and sometimes the files
 * with expected values. An index entry pairs a path with the slot of its record, so the order of
 * paths and the slots are checked separately. last_sorted() is the position where the sorted part
 * ends, -1 when there is none, and lookups don't see entries past it.
 */
#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "db/database.h"
#include "tests/db/db_fixtures.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

using test::DataFolder;
using test::RecordBytes;
using test::SampleRecord;

// Members are built in declaration order: status takes observer and database takes the path held
// by folder, so both must stay below what they use.
class DatabaseIndex : public ::testing::Test {
 protected:
  // The names must already be in byte order, because they are written as given. The files have to
  // be in place before OpenDatabase reads them.
  void Open(const std::vector<std::string>& sorted_names) {
    folder.WriteAll(test::StoredDatabase(sorted_names));
    database.OpenDatabase();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TDBasePair& entry : database.index()) names.push_back(entry.FilePath);
    return names;
  }

  DataFolder folder;
  RecordingObserver observer;
  Status status{observer};
  Database database{folder.data()};
};

TEST_F(DatabaseIndex, LookupIsOrdinalAndCaseSensitive) {
  // Ascending by byte value: A is 0x41, Z is 0x5A, a is 0x61 and the accented letter starts with
  // 0xC3. The positions expected below follow from that.
  Open({"/p/A.jpg", "/p/Z.jpg", "/p/a.jpg", "/p/\xC3\xA9.jpg"});
  EXPECT_EQ(database.FindInDatabase("/p/A.jpg"), 0);
  EXPECT_EQ(database.FindInDatabase("/p/Z.jpg"), 1);
  EXPECT_EQ(database.FindInDatabase("/p/a.jpg"), 2);
  EXPECT_EQ(database.FindInDatabase("/p/\xC3\xA9.jpg"), 3);  // bytes above 127 sort last
  EXPECT_EQ(database.FindInDatabase("/p/z.jpg"), -1);
  EXPECT_EQ(database.FindInDatabase("/p/A.JPG"), -1);
  // A stored name that merely starts with the probe is no match.
  EXPECT_EQ(database.FindInDatabase("/p/A.jp"), -1);
  EXPECT_EQ(database.FindInDatabase(""), -1);
}

TEST_F(DatabaseIndex, LookupAgreesWithALinearSearch) {
  // The seed is fixed and printed on failure, so a failing name can be reproduced.
  const unsigned seed = 20261214;
  std::mt19937 random(seed);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    std::string name = "/";
    const int length = 1 + static_cast<int>(random() % 4);
    // Five letters and one to four places allow only 5 + 25 + 125 + 625 = 780 names, so the draws
    // repeat and the later probes both hit and miss.
    for (int c = 0; c < length; ++c) name += "aAbB\xE4"[random() % 5];
    names.push_back(name);
  }
  // std::string compares chars as unsigned, so 0xE4 sorts after the letters, as the lookup
  // expects.
  std::sort(names.begin(), names.end());
  // Without duplicates each name has one position, which makes the linear search's answer the only
  // right one.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  Open(names);
  for (int probe = 0; probe < 500; ++probe) {
    std::string name = "/";
    const int length = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < length; ++c) name += "aAbB\xE4"[random() % 5];
    const auto it = std::find(names.begin(), names.end(), name);
    const int expected = it == names.end() ? -1 : static_cast<int>(it - names.begin());
    ASSERT_EQ(database.FindInDatabase(name), expected) << "seed " << seed << " name " << name;
  }
}

TEST_F(DatabaseIndex, AnAppendedPathIsFoundOnlyAfterTheNextSort) {
  Open({"/a.bmp"});
  database.AddToDatabase("/b.bmp", SampleRecord(5));
  // The new entry sits at position 1, past last_sorted() at 0, until the save sorts it in.
  EXPECT_EQ(database.FindInDatabase("/b.bmp"), -1);
  EXPECT_EQ(database.last_sorted(), 0);
  database.AutoSaveDatabase(status);
  EXPECT_EQ(database.FindInDatabase("/b.bmp"), 1);
  EXPECT_EQ(database.last_sorted(), 1);
  EXPECT_EQ(observer.operation, "AutoSaving DataBase...");
}

TEST_F(DatabaseIndex, AddReturnsTheStoredRecordForAKnownPathAndACopyForANewOne) {
  Open({"/known.jpg"});
  const RecordPtr known = database.AddToDatabase("/known.jpg", SampleRecord(9));
  // The same pointer, not an equal copy: the record offered with seed 9 is ignored for a path
  // already stored.
  EXPECT_EQ(known, database.records()[0]);
  EXPECT_EQ(RecordBytes(*known), RecordBytes(SampleRecord(0)));
  EXPECT_EQ(database.index().size(), 1u);

  FingerprintRecord mine = SampleRecord(6);
  const RecordPtr added = database.AddToDatabase("/new.jpg", mine);
  EXPECT_NE(static_cast<const void*>(added.get()), static_cast<const void*>(&mine));
  EXPECT_EQ(RecordBytes(*added), RecordBytes(mine));
  mine.Height = -1;  // the database keeps its own copy
  EXPECT_EQ(added->Height, SampleRecord(6).Height);
  // The record goes to the end of the record list, here slot 1 after the stored slot 0.
  EXPECT_EQ(database.index().back(), (TDBasePair{"/new.jpg", 1}));
  EXPECT_EQ(database.records()[1], added);
  EXPECT_EQ(database.last_sorted(), 0);
}

TEST_F(DatabaseIndex, TwoAddsOfOneNewPathStandTogetherAfterTheSort) {
  Open({"/a", "/c"});
  database.AddToDatabase("/b", SampleRecord(3));
  database.AddToDatabase("/0", SampleRecord(4));
  // The first /b is still in the unsorted tail, so this add doesn't find it and appends a second
  // entry.
  database.AddToDatabase("/b", SampleRecord(5));
  EXPECT_EQ(database.index().size(), 5u);
  EXPECT_EQ(database.records().size(), 5u);
  database.AutoSaveDatabase(status);
  EXPECT_EQ(Names(), (std::vector<std::string>{"/0", "/a", "/b", "/b", "/c"}));
  const int found = database.FindInDatabase("/b");
  // A search among equal names may land on either of them.
  EXPECT_TRUE(found == 2 || found == 3) << found;
  // Slots 0 and 1 were stored; the adds took 2, 3 and 4, so the two /b entries own 2 and 4. Their
  // mutual order is left open, hence the sort before comparing.
  std::vector<int> slots{database.index()[2].RecordIndex, database.index()[3].RecordIndex};
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int>{2, 4}));
}

TEST_F(DatabaseIndex, SortingMovesEntriesWithTheirRecordIndex) {
  Open({});
  for (const char* name : {"/d", "/b", "/e", "/a", "/c"}) {
    database.AddToDatabase(name, SampleRecord(0));
  }
  // Both bounds are inclusive; /d and /c outside them must stay put.
  database.SortIndexByName(1, 3);  // only /b /e /a
  EXPECT_EQ(Names(), (std::vector<std::string>{"/d", "/a", "/b", "/e", "/c"}));
  // /a was added fourth, so it still points to slot 3 after moving to position 1.
  EXPECT_EQ(database.index()[1].RecordIndex, 3);
  // A range of one entry, then one whose start lies past its end: both must leave the index alone.
  database.SortIndexByName(4, 4);
  database.SortIndexByName(3, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"/d", "/a", "/b", "/e", "/c"}));
}

TEST_F(DatabaseIndex, OptimizingAnEmptyDatabaseDoesNothing) {
  Open({});
  // With the index file gone, a save would show by creating it again.
  std::filesystem::remove(folder.File(kIndexFileName));
  database.OptimizeDatabase(status);
  EXPECT_FALSE(std::filesystem::exists(folder.File(kIndexFileName)));
  EXPECT_EQ(observer.gauges.count(Phase::kOptimizing), 0u);
}

TEST_F(DatabaseIndex, OptimizingWhenEveryFileIsMissingLeavesAnEmptyDatabase) {
  Open({folder.root().path() + "gone1.jpg", folder.root().path() + "gone2.jpg"});
  status.SetCurrentPhase(Phase::kOptimizing);
  database.OptimizeDatabase(status);
  EXPECT_TRUE(database.index().empty());
  EXPECT_TRUE(database.records().empty());
  EXPECT_EQ(database.last_sorted(), -1);
  EXPECT_EQ(folder.ReadAll(), test::kEmptyFiles);
  EXPECT_EQ(observer.gauges[Phase::kOptimizing].progress, 100);
  EXPECT_EQ(observer.gauges[Phase::kOptimizing].maximum, 100);
}

TEST_F(DatabaseIndex, OptimizingRenumbersRecordsInIndexOrderAndKeepsSharedOnesAlive) {
  const std::string root = folder.root().path();
  for (const char* name : {"a.jpg", "c.jpg", "d.jpg"}) folder.root().Write(name, "x");
  folder.root().MakeFolder("b.jpg");  // a folder of that name counts as missing
  // Stored with scrambled slots: entry k -> record (k + 1) % 4.
  test::DatabaseFiles files = test::StoredDatabase({});
  std::vector<std::string> names{root + "a.jpg", root + "b.jpg", root + "c.jpg", root + "d.jpg"};
  // The index file opens with the entry count less one, so 3 announces four entries.
  files.nmb = test::Le32(3);
  for (int k = 0; k < 4; ++k) {
    files.nmb += test::Le32((k + 1) % 4);
    files.lst += names[k] + "\r\n";
    files.idb += RecordBytes(SampleRecord(k));
  }
  folder.WriteAll(files);
  database.OpenDatabase();
  // RecordOf takes an index position, not a slot: position 1 is b.jpg, whose slot is 2, hence
  // SampleRecord(2) below.
  const RecordPtr dropped = database.RecordOf(1);  // as the run's fingerprint list holds it
  const RecordPtr kept_c = database.RecordOf(2);

  database.OptimizeDatabase(status);
  EXPECT_EQ(Names(), (std::vector<std::string>{names[0], names[2], names[3]}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(database.index()[k].RecordIndex, k);
  // c.jpg moved from position 2 to 1 and from slot 3 to 1, yet keeps the very same record object.
  EXPECT_EQ(database.RecordOf(1), kept_c);
  EXPECT_EQ(RecordBytes(*dropped), RecordBytes(SampleRecord(2)));  // still valid
  EXPECT_EQ(
      folder.Read(kRecordsFileName),
      RecordBytes(SampleRecord(1)) + RecordBytes(SampleRecord(3)) + RecordBytes(SampleRecord(0)));
}

TEST_F(DatabaseIndex, OptimizingSortsAnUnsortedTailInFirst) {
  Open({});
  const std::string root = folder.root().path();
  for (const char* name : {"z.gif", "m.gif", "a.gif"}) {
    folder.root().Write(name, "x");
    // The first letter's code is the seed, so each record can be told by its height: 'a' is 97 and
    // gives 10 + 97 = 107.
    database.AddToDatabase(root + name, SampleRecord(name[0]));
  }
  database.AddToDatabase(root + "missing.gif", SampleRecord(1));
  status.SetCurrentPhase(Phase::kOptimizing);
  database.OptimizeDatabase(status);
  EXPECT_EQ(Names(), (std::vector<std::string>{root + "a.gif", root + "m.gif", root + "z.gif"}));
  EXPECT_EQ(database.last_sorted(), 2);
  EXPECT_EQ(database.FindInDatabase(root + "m.gif"), 1);
  EXPECT_EQ(database.RecordOf(0)->Height, SampleRecord('a').Height);
}

TEST_F(DatabaseIndex, OptimizingForgetsTheRefusalsOfFilesThatAreGone) {
  Open({});
  const std::string root = folder.root().path();
  folder.root().Write("kept.gif", "x");
  folder.root().Write("bad.gif", "not a picture");
  database.AddToDatabase(root + "kept.gif", SampleRecord(1));
  // The size fits bad.gif's 13 bytes but the time is made up; the refusal is kept all the same, so
  // the file's presence decides here, not its stamp.
  const RefusedStamp refused{.stamp = {.size = 13, .mtime_ns = 1}, .extra_formats = false};
  database.RememberRefusal(root + "bad.gif", refused);
  database.RememberRefusal(root + "gone.gif", refused);
  database.OptimizeDatabase(status);
  const RefusedFiles expected{{root + "bad.gif", refused}};
  EXPECT_EQ(database.refusals(), expected);
  EXPECT_EQ(ParseRefusals(folder.Read(kRefusalsFileName)), expected);
}

}  // namespace
}  // namespace duovex
