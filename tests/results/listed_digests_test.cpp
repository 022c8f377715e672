// Content digests on demand for the listed files that lack one: read, kept in the sets, and
// kept in the database only while the file is still what its record's stamp says.

#include "results/listed_digests.h"

#include <gtest/gtest.h>

#include <string>

#include "db/file_size.h"
#include "removal/content_hash.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

FileStamp StampNow(const std::string& path) {
  const FileState state = *QueryFileState(path);
  return {.size = state.size,
          .mtime_ns = state.mtime_ns,
          .cut_fields = false,
          .ctime_ns = state.ctime_ns,
          .inode = state.inode};
}

TEST(ListedDigests, AreReadForListedFilesAndStoredOnlyWhileTheStampHolds) {
  const test::TempFolder folder;
  const std::string data = folder.MakeFolder("Data") + "/";
  const std::string held = folder.Write("held.bmp", test::Bmp24(12, 12, 1, 2, 3));
  const std::string rewritten = folder.Write("rewritten.bmp", test::Bmp24(12, 12, 1, 2, 3));
  const std::string known = folder.Write("known.bmp", test::Bmp24(12, 12, 9, 9, 9));
  const std::string unlisted = folder.Write("unlisted.bmp", test::Bmp24(12, 12, 4, 5, 6));
  const Digest128 stored{.high = 7, .low = 7};

  Database database(data);
  database.OpenDatabase();
  WorkingSets sets;
  for (const std::string& path : {held, rewritten, known, unlisted}) {
    sets.files.push_back({.path = path});
    sets.fingerprints.push_back(
        database.AppendRecord(path, test::MakeRecord(12, 12, 470), StampNow(path)));
  }
  // As the loading phase leaves it: every entry sorted in.
  database.SortIndexByName(0, 3);
  database.set_last_sorted(3);
  // Written again after its stamp was taken: its bytes are not those of its record.
  folder.Write("rewritten.bmp", test::Bmp24(12, 12, 200, 2, 3) + "x");
  sets.digests = {{}, {}, {.content = stored, .pixels = {}}};
  sets.pairs = {{.first = 0, .second = 1}, {.first = 2, .second = 0}};

  RecordingObserver observer;
  EXPECT_EQ(CompleteListedContentDigests(observer, sets, database), 2);
  EXPECT_EQ(observer.process_messages_calls, 2);
  ASSERT_EQ(sets.digests.size(), 4u);
  for (const int file : {0, 1}) {
    std::string hex;
    ASSERT_EQ(HashFileContent(sets.files[file].path, hex), 0);
    ASSERT_TRUE(sets.digests[file].content);
    EXPECT_EQ(DigestHex(*sets.digests[file].content), hex);
  }
  EXPECT_EQ(sets.digests[2].content, stored);  // known already: not read again
  EXPECT_FALSE(sets.digests[3].content);       // in no pair

  EXPECT_EQ(database.DigestsOf(database.FindInDatabase(held)).content, sets.digests[0].content);
  EXPECT_FALSE(database.DigestsOf(database.FindInDatabase(rewritten)).content);
  EXPECT_FALSE(database.DigestsOf(database.FindInDatabase(unlisted)).content);
  // Nothing left to read.
  EXPECT_EQ(CompleteListedContentDigests(observer, sets, database), 0);
}

}  // namespace
}  // namespace duovex
