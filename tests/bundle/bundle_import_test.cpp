// Importing bundles: this host's unchanged files become records with their stamps, the rest is
// counted and left out, and a bundle that cannot be read leaves the database as it was.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "bundle/bundle_import.h"
#include "bundle/bundle_maker.h"
#include "core/error.h"
#include "core/settings.h"
#include "db/loading_phase.h"
#include "tests/bundle/bundle_tree.h"
#include "tests/support/recording_observer.h"

namespace duovex::test {
namespace {

// Compares records in their stored form, so a difference in any stored byte shows. It is a
// template so that records read from a database and from a bundle can both be passed.
std::string RecordBytes(const auto& record) {
  std::array<std::uint8_t, kRecordSize> bytes{};
  record.WriteTo(bytes);
  return {bytes.begin(), bytes.end()};
}

// Members are initialised in the order declared, and `data_` and `bundle_` both take their paths
// from `tree_`, so `tree_` has to stay first. The constructor's body runs after all of them, which
// is why it may use `observer_`.
class BundleImportTest : public ::testing::Test {
 protected:
  BundleImportTest() : data_(tree_.folder.MakeFolder("home/Data") + "/") {
    Status status(observer_);
    // With both modes each entry carries a plain and a cut record, so a single bundle serves
    // imports with cut fields on and off.
    MakeBundle(
        {.bundle_path = bundle_, .root = tree_.root, .files = tree_.files, .both_modes = true},
        status);
  }

  // An empty `local_hosts` leaves only this machine's own entries to be imported. Every call gets
  // a new Status.
  ImportReport Import(Database& database, const std::vector<std::string>& bundles,
                      bool cut_fields = false, std::vector<std::string> local_hosts = {}) {
    Status status(observer_);
    return ImportBundles(database, bundles,
                         {.cut_fields = cut_fields, .local_hosts = std::move(local_hosts)}, status);
  }

  BundleTree tree_{8};
  std::string data_;
  std::string bundle_ = tree_.folder.path() + "tree.dvb";
  RecordingObserver observer_;
};

// Runs once for each mode, each with a data folder of its own, so the second round starts from an
// empty database and its count of 8 imports is not lowered by records of the first.
TEST_F(BundleImportTest, UnchangedFilesOfThisHostBecomeStampedRecords) {
  const BundleContents contents = ReadBundle(bundle_);
  for (const bool cut_fields : {false, true}) {
    Database database(data_ + (cut_fields ? "cut/" : "plain/"));
    std::filesystem::create_directories(database.data_folder());
    database.OpenDatabase();
    const ImportReport report = Import(database, {bundle_}, cut_fields);
    EXPECT_EQ(report.imported, 8u);
    EXPECT_TRUE(report.problems.empty());
    for (const BundleEntry& entry : contents.entries) {
      const std::string path = tree_.root + "/" + entry.path;
      const int position = database.FindInDatabase(path);
      // Fatal, because -1 means not found and the position is used as an index in the calls below.
      ASSERT_NE(position, -1) << path;
      // The mode chosen for the import decides which of the entry's two records is stored. The
      // stamp must remember that mode too.
      EXPECT_EQ(RecordBytes(*database.RecordOf(position)),
                RecordBytes(cut_fields ? *entry.cut : *entry.plain));
      const std::optional<FileStamp> stamp = database.StampOf(position);
      ASSERT_TRUE(stamp);
      EXPECT_EQ(stamp->size, entry.size);
      EXPECT_EQ(stamp->mtime_ns, entry.mtime_ns);
      EXPECT_EQ(stamp->inode, entry.inode);
      EXPECT_EQ(stamp->cut_fields, cut_fields);
      EXPECT_EQ(database.DigestsOf(position), entry.digests);
    }
    // A second import of the same bundle finds every record already there.
    const ImportReport again = Import(database, {bundle_}, cut_fields);
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.unchanged, 8u);
    database.CloseDatabase();
  }
}

// Shows that the stamps an import writes are the ones a scan checks: all 8 files are reused and
// none is fingerprinted.
TEST_F(BundleImportTest, AScanAfterTheImportReusesEveryRecordWithoutDecoding) {
  for (const bool cut_fields : {false, true}) {
    Database database(data_ + (cut_fields ? "cut/" : "plain/"));
    std::filesystem::create_directories(database.data_folder());
    database.OpenDatabase();
    Import(database, {bundle_}, cut_fields);
    WorkingSets sets;
    for (const std::string& file : tree_.files) sets.files.push_back({.path = file});
    Settings settings;
    // The scan has to run in the mode of the import, since a stamp also records whether cut fields
    // were on.
    settings.CutFields = cut_fields;
    settings.Threads = 2;
    Status status(observer_);
    const LoadingCounts counts = LoadFiles(status, sets, database, settings);
    EXPECT_EQ(counts.reused, 8);
    EXPECT_EQ(counts.fingerprinted, 0);
    database.CloseDatabase();
  }
}

// Of the 8 local entries one file is rewritten and one removed, leaving 6 to import. The 8 entries
// of the other host are counted apart, so 6 + 1 + 1 + 8 accounts for all 16 entries read.
TEST_F(BundleImportTest, ChangedMissingAndRemoteFilesAreCountedAndLeftOut) {
  tree_.Rewrite(tree_.files[0], 50);
  std::filesystem::remove(tree_.files[1]);
  // The same tree as another host fingerprinted it.
  BundleContents contents = ReadBundle(bundle_);
  std::string remote = EncodeBundleHeader(contents.root);
  // Takes a copy of each entry, changes the host and encodes it anew, so the check values fit the
  // changed entries and nothing is refused as damaged.
  for (BundleEntry entry : contents.entries) {
    entry.host = "far-away-host";
    remote += EncodeBundleEntry(entry);
  }
  remote += EncodeBundleTrailer(contents.entries.size(), true);
  const std::string remote_path = tree_.folder.Write("remote.dvb", remote);

  Database database(data_);
  database.OpenDatabase();
  const ImportReport report = Import(database, {bundle_, remote_path});
  EXPECT_EQ(report.imported, 6u);
  EXPECT_EQ(report.changed, 1u);
  EXPECT_EQ(report.missing, 1u);
  EXPECT_EQ(report.remote, 8u);
  EXPECT_EQ(database.index().size(), 6u);
}

// Entries of another host count as imported only if that host is listed and the file here still
// matches. The rewritten file is reported under `remote`, not `changed`, so 7 + 1 gives the 8
// entries.
TEST_F(BundleImportTest, AnotherHostsFilesAreTakenOnlyWhenVouchedForAndUnchanged) {
  BundleContents contents = ReadBundle(bundle_);
  std::string remote = EncodeBundleHeader(contents.root);
  for (BundleEntry entry : contents.entries) {
    entry.host = "node-17";
    entry.volume = "dev:0:99";  // the shared file system as that node numbered it
    remote += EncodeBundleEntry(entry);
  }
  remote += EncodeBundleTrailer(contents.entries.size(), true);
  const std::string remote_path = tree_.folder.Write("node.dvb", remote);
  tree_.Rewrite(tree_.files[2], 60);
  struct Case {
    std::vector<std::string> local_hosts;
    std::uint64_t imported;
    std::uint64_t remote;
  };
  // "node-1" is the beginning of "node-17" but must not vouch for it: names are matched whole. "*"
  // vouches for every host.
  const Case cases[] = {{.local_hosts = {}, .imported = 0, .remote = 8},
                        {.local_hosts = {"node-1"}, .imported = 0, .remote = 8},
                        {.local_hosts = {"node-1", "node-17"}, .imported = 7, .remote = 1},
                        {.local_hosts = {"*"}, .imported = 7, .remote = 1}};
  int home = 0;
  for (const Case& c : cases) {
    // Each case gets a numbered folder, "1/" to "4/", so records imported for one case cannot
    // appear as unchanged in the next.
    Database database(data_ + std::to_string(++home) + "/");
    std::filesystem::create_directories(database.data_folder());
    database.OpenDatabase();
    const ImportReport report = Import(database, {remote_path}, false, c.local_hosts);
    EXPECT_EQ(report.imported, c.imported) << c.local_hosts.size();
    EXPECT_EQ(report.remote, c.remote) << c.local_hosts.size();
    database.CloseDatabase();
  }
}

TEST_F(BundleImportTest, ABundleThatCannotBeReadLeavesTheDatabaseAsItWas) {
  std::string newer = ReadFile(bundle_);
  // Byte 8 holds the format version, so the file is refused as a whole rather than entry by entry.
  newer[8] = 9;
  const std::string newer_path = tree_.folder.Write("newer.dvb", newer);
  Database database(data_);
  database.OpenDatabase();
  // The good bundle comes first on purpose: had its records been stored before the second bundle
  // was read, the index would not be empty at the end.
  EXPECT_THROW(Import(database, {bundle_, newer_path}), FormatError);
  EXPECT_THROW(Import(database, {bundle_, tree_.folder.path() + "absent.dvb"}), Error);
  EXPECT_TRUE(database.index().empty());
}

TEST_F(BundleImportTest, APartialBundleIsImportedAndSaidToBe) {
  std::string bytes = ReadFile(bundle_);
  // Takes off the 21 bytes of the end mark and 100 more from the eighth entry, which leaves 7
  // whole entries to import.
  bytes.resize(bytes.size() - 21 - 100);  // no end mark, the last entry torn
  const std::string partial = tree_.folder.Write("partial.dvb", bytes);
  Database database(data_);
  database.OpenDatabase();
  const ImportReport report = Import(database, {partial});
  EXPECT_EQ(report.imported, 7u);
  ASSERT_FALSE(report.problems.empty());
  EXPECT_NE(report.problems.front().find("cut off inside entry 8"), std::string::npos)
      << report.problems.front();
}

}  // namespace
}  // namespace duovex::test
