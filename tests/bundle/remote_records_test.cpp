// Remote records: another machine's pictures, imported from its bundle, join a scan as
// "host:/path", are never opened or removed here, and their removal becomes a plan whose script
// moves a file on its host only while it holds the bytes the plan names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/pipeline.h"
#include "app/safe_removal.h"
#include "bundle/bundle_import.h"
#include "bundle/bundle_maker.h"
#include "bundle/remote_records.h"
#include "core/remote_path.h"
#include "image/exif_orientation.h"
#include "image/preview_loader.h"
#include "removal/content_hash.h"
#include "removal/removal.h"
#include "removal/removal_journal.h"
#include "results/pair_viewer.h"
#include "tests/app/started_application.h"
#include "tests/bundle/bundle_tree.h"

namespace duovex::test {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A bundle of `tree` as host `host` made it, complete or stopped.
std::string BundleOfHost(const BundleTree& tree, const std::string& host, const std::string& name,
                         bool complete = true, Shard shard = {}) {
  RecordingObserver observer;
  Status status(observer);
  const std::string made = tree.folder.path() + "made.dvb";
  MakeBundle({.bundle_path = made, .root = tree.root, .files = tree.files, .shard = shard}, status);
  BundleContents contents = ReadBundle(made);
  std::string bytes = EncodeBundleHeader(contents.root);
  for (BundleEntry& entry : contents.entries) {
    entry.host = host;
    bytes += EncodeBundleEntry(entry);
  }
  bytes += EncodeBundleTrailer(contents.entries.size(), complete && contents.complete,
                               contents.one_shard);
  return tree.folder.Write(name, bytes);
}

class RemoteRecordsTest : public ::testing::Test {
 protected:
  ImportReport Import(const std::vector<std::string>& bundles) {
    Status status(f_.observer);
    ImportReport report = ImportBundles(f_.app.database, bundles, {}, status);
    f_.app.database.SaveDatabase();
    return report;
  }
  std::set<std::string> PairedPaths() const {
    std::set<std::string> paths;
    for (const PairEntry& pair : f_.app.sets.pairs) {
      paths.insert(f_.app.sets.files[static_cast<std::size_t>(pair.first)].path);
      paths.insert(f_.app.sets.files[static_cast<std::size_t>(pair.second)].path);
    }
    return paths;
  }
  std::string RemoteOf(const std::string& file) const {
    return "nas:" + far_.root + file.substr(local_.root.size());
  }

  BundleTree local_{4};
  BundleTree far_{4};  // the same pictures, as the host "nas" holds them
  StartedApplication f_;
};

TEST_F(RemoteRecordsTest, AScanPairsLocalPicturesWithTheirRemoteTwinsWithoutOpeningThem) {
  const std::string data = f_.app.data_folder();
  f_.app.fresh.Add(local_.root, true);
  ASSERT_EQ(RunScan(f_.app), RunOutcome::kCompleted);
  EXPECT_TRUE(f_.app.sets.pairs.empty());
  // A database that never imported another machine's files has no companion for them.
  EXPECT_FALSE(Exists(data + kRemoteFileName));

  const ImportReport report = Import({BundleOfHost(far_, "nas", "nas.dvb")});
  EXPECT_EQ(report.remote, 4u);
  EXPECT_EQ(report.imported, 0u);
  EXPECT_EQ(report.remote_records.renewed, 4u);
  EXPECT_TRUE(Exists(data + kRemoteFileName));
  // The remote files are moved away here: a scan must not care, it never looks at them.
  std::filesystem::rename(far_.root, far_.root + "-gone");

  ASSERT_EQ(RunScan(f_.app), RunOutcome::kCompleted);
  EXPECT_EQ(f_.app.last_run.remote_pictures, 4);
  std::set<std::string> expected;
  for (const std::string& file : local_.files) {
    expected.insert(file);
    expected.insert(RemoteOf(file));
  }
  EXPECT_EQ(PairedPaths(), expected);
  EXPECT_EQ(f_.app.remote_facts.size(), 4u);

  // Without them (--no-remote) the scan is what it was.
  f_.app.compare_remote = false;
  ASSERT_EQ(RunScan(f_.app), RunOutcome::kCompleted);
  EXPECT_TRUE(f_.app.sets.pairs.empty());
}

TEST_F(RemoteRecordsTest, RecordsSurviveReloadsAndOptimisingAndARenewalReplacesTheHostsTree) {
  const std::string data = f_.app.data_folder();
  Import({BundleOfHost(far_, "nas", "nas.dvb")});
  f_.app.database.CloseDatabase();
  f_.app.database.OpenDatabase();
  Status status(f_.observer);
  f_.app.database.OptimizeDatabase(status);  // the remote files are not here: kept all the same
  std::vector<std::string> problems;
  EXPECT_EQ(RemoteRecordsOf(f_.app.database, problems).size(), 4u);
  EXPECT_TRUE(problems.empty());

  // The same bundle again: every record is reused.
  const ImportReport same = Import({BundleOfHost(far_, "nas", "nas.dvb")});
  EXPECT_EQ(same.remote_records.kept, 4u);
  EXPECT_EQ(same.remote_records.renewed, 0u);

  // The host lost a file and changed another: a completed bundle renews its tree; a stopped one
  // only adds.
  std::filesystem::remove(far_.files[0]);
  far_.Rewrite(far_.files[1], 77);
  far_.files.erase(far_.files.begin());
  const BundleTree& shorter = far_;
  const ImportReport stopped = Import({BundleOfHost(shorter, "nas", "stopped.dvb", false)});
  EXPECT_EQ(stopped.remote_records.dropped, 0u);
  EXPECT_EQ(stopped.remote_records.renewed, 1u);
  const ImportReport renewed = Import({BundleOfHost(shorter, "nas", "renewed.dvb")});
  EXPECT_EQ(renewed.remote_records.dropped, 1u);
  EXPECT_EQ(renewed.remote_records.kept, 3u);
  EXPECT_EQ(RemoteRecordsOf(f_.app.database, problems).size(), 3u);
  // Another host's records of the same folder are its own.
  Import({BundleOfHost(shorter, "nas2", "other.dvb")});
  EXPECT_EQ(RemoteRecordsOf(f_.app.database, problems).size(), 6u);
}

TEST_F(RemoteRecordsTest, ShardsImportedOneByOneKeepEachOthersRecords) {
  std::vector<std::string> problems;
  for (std::uint32_t k = 0; k < 2; ++k) {
    const std::string name = "shard" + std::to_string(k) + ".dvb";
    const ImportReport report =
        Import({BundleOfHost(far_, "nas", name, true, {.index = k, .count = 2})});
    EXPECT_TRUE(ReadBundle(far_.folder.path() + name).one_shard);
    EXPECT_EQ(report.remote_records.dropped, 0u) << name;
  }
  EXPECT_EQ(RemoteRecordsOf(f_.app.database, problems).size(), far_.files.size());
  // A whole-tree bundle still renews the tree.
  std::filesystem::remove(far_.files[0]);
  far_.files.erase(far_.files.begin());
  const ImportReport renewed = Import({BundleOfHost(far_, "nas", "whole.dvb")});
  EXPECT_EQ(renewed.remote_records.dropped, 1u);
  EXPECT_EQ(RemoteRecordsOf(f_.app.database, problems).size(), far_.files.size());
}

TEST_F(RemoteRecordsTest, ADamagedCompanionIsReadEntryByEntryAndNeverStopsAStart) {
  Import({BundleOfHost(far_, "nas", "nas.dvb")});
  const std::string path = f_.app.data_folder() + kRemoteFileName;
  f_.app.database.CloseDatabase();
  std::string bytes = ReadWhole(path);
  ASSERT_GT(bytes.size(), 400u);
  bytes[bytes.size() / 2] ^= 0x55;  // inside one entry: that entry is skipped
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  f_.app.database.OpenDatabase();
  std::vector<std::string> problems;
  EXPECT_EQ(RemoteRecordsOf(f_.app.database, problems).size(), 3u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("check value"), std::string::npos) << problems[0];

  f_.app.database.CloseDatabase();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a companion";
  f_.app.database.OpenDatabase();
  problems.clear();
  EXPECT_TRUE(RemoteRecordsOf(f_.app.database, problems).empty());
  EXPECT_EQ(problems.size(), 1u);
}

TEST(RemotePath, TellsRemoteNamesFromLocalPaths) {
  struct Case {
    const char* path;
    bool remote;
  };
  const Case cases[] = {{.path = "nas:/photos/a.jpg", .remote = true},
                        {.path = "nas.local:/a", .remote = true},
                        {.path = "/photos/nas:/a.jpg", .remote = false},
                        {.path = "/a:b", .remote = false},
                        {.path = ":/a", .remote = false},
                        {.path = "nas:photos/a.jpg", .remote = false},
                        {.path = "a/b:/c", .remote = false},
                        {.path = "", .remote = false}};
  for (const Case& c : cases) EXPECT_EQ(IsRemotePath(c.path), c.remote) << c.path;
}

// Every place that would read a file refuses a remote name, even where a local file of that
// very (relative) name exists in the working folder.
TEST(RemotePath, NothingThatReadsFilesOpensARemoteName) {
  TempFolder folder;
  folder.MakeFolder("nas:");
  const std::string relative = "nas:/x.jpg";
  folder.Write(relative, "bytes of a local file that happens to carry the name");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::string hex;
  EXPECT_EQ(HashFileContent(relative, hex), EREMOTE);
  Bitmap bitmap;
  EXPECT_EQ(LoadPreviewBitmap(relative, 100, 100, bitmap, false).width, 0);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(ReadExifOrientation(relative), 1);
  WorkingSets sets;
  sets.files = {{.path = relative}, {.path = relative}};
  sets.pairs = {{.first = 0, .second = 1}};
  sets.rows.Add({});
  sets.rows.Select(0);
  EXPECT_FALSE(PairFileToOpen(sets, 1));
  std::filesystem::current_path(before);
}

struct PlanCase {
  const char* name;
  std::string file;  // below the far tree's root
};

TEST_F(RemoteRecordsTest, RemovalTurnsRemoteFilesIntoPlansWhoseScriptsCheckBeforeMoving) {
  // Hostile names: spaces, quotes, a leading dash, a command substitution (a bundle never
  // holds a path with a newline; the script's quoting is checked for one below).
  const PlanCase cases[] = {{.name = "space", .file = "a b.jpg"},
                            {.name = "quotes", .file = "it's \"q\".jpg"},
                            {.name = "dash", .file = "-rf.jpg"},
                            {.name = "substitution", .file = "$(touch pwned).jpg"},
                            {.name = "changed", .file = "changed.jpg"}};
  std::vector<std::string> remote_files;
  for (const PlanCase& c : cases) {
    std::filesystem::copy_file(far_.files[0], far_.root + "/" + c.file);
    SettleTime(far_.root + "/" + c.file);
    remote_files.push_back(far_.root + "/" + c.file);
  }
  far_.files = remote_files;
  Import({BundleOfHost(far_, "nas", "nas.dvb")});
  f_.app.fresh.Add(local_.root, true);
  ASSERT_EQ(RunScan(f_.app), RunOutcome::kCompleted);
  ASSERT_EQ(f_.app.remote_facts.size(), std::size(cases));
  // One file changes on its host after it was fingerprinted: its plan line must leave it.
  std::ofstream(far_.root + "/changed.jpg", std::ios::app) << "more";

  const RemovalSetup setup = RemovalSetupOf(f_.app);
  std::vector<std::string> sentences;
  {
    RemovalAction action(f_.app.status, f_.app.settings, setup);
    for (const std::string& file : remote_files) {
      const std::optional<std::string> said = action.Remove("nas:" + file, local_.files[0]);
      ASSERT_TRUE(said);
      EXPECT_TRUE(action.LastPlanned()) << *said;
      EXPECT_TRUE(action.LastIsRemark());
      EXPECT_TRUE(Exists(file));  // never touched here
    }
    // A remote name the run never compared, and no plan at all, are refused outright.
    EXPECT_TRUE(action.Remove("nas:/elsewhere.jpg", local_.files[0]));
    EXPECT_FALSE(action.LastPlanned());
    sentences = action.FinishPlans();
  }
  RemovalAction refusing(f_.app.status, f_.app.settings, RemovalSetup{});
  EXPECT_TRUE(refusing.Remove("nas:" + remote_files[0], local_.files[0]));
  EXPECT_FALSE(refusing.LastPlanned());
  EXPECT_TRUE(Exists(remote_files[0]));

  ASSERT_EQ(sentences.size(), 1u);
  const JournalContent journal = ReadRemovalJournal(setup.journal_path);
  ASSERT_EQ(journal.plans.size(), 1u);
  EXPECT_EQ(journal.plans[0].host, "nas");
  EXPECT_EQ(journal.plans[0].files, std::size(cases));
  EXPECT_TRUE(journal.removals.empty());
  const std::string script = journal.plans[0].plan;
  ASSERT_TRUE(script.starts_with(RemovalPlanFolder(f_.app)));
  const std::string json = script.substr(0, script.size() - 3) + ".json";
  EXPECT_NE(ReadWhole(json).find("it's \\\"q\\\".jpg"), std::string::npos);

  // Run on "its host" (this machine, the host check waived), with duovex-cli to check digests.
  const std::string garbage = local_.folder.path() + "garbage";
  const std::string command = "cd '" + local_.folder.path() +
                              "' && PATH='" DUOVEX_CLI_FOLDER
                              "':\"$PATH\" DUOVEX_PLAN_HOST_CHECK=0 sh '" +
                              script + "' '" + garbage + "' >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  EXPECT_NE(status, 0);  // one file was left in place
  for (const PlanCase& c : cases) {
    const std::string original = far_.root + "/" + c.file;
    const bool moved = std::string(c.name) != "changed";
    EXPECT_EQ(Exists(original), !moved) << c.name;
    EXPECT_EQ(Exists(garbage + original), moved) << c.name;
  }
  EXPECT_FALSE(Exists(local_.folder.path() + "pwned"));
  EXPECT_NE(ReadWhole(local_.folder.path() + "err.txt").find("changed.jpg"), std::string::npos);
}

}  // namespace
}  // namespace duovex::test

namespace duovex::test {
namespace {

// A local file is never replaced by a link to another machine's copy: the link would lead
// nowhere here.
TEST(RemoteKept, AReplacementByLinksRefusesAKeptFileOfAnotherMachine) {
  TempFolder folder;
  const std::string victim = folder.Write("a.jpg", "same bytes");
  RecordingObserver observer;
  Status status(observer);
  for (const int replace_with : {1, 2, 3}) {
    Settings settings;
    settings.ReplaceWith = replace_with;
    RemovalSetup setup;
    setup.journal_path = folder.path() + "journal";
    RemovalAction action(status, settings, setup);
    const std::optional<std::string> said = action.Remove(victim, "nas:" + victim);
    ASSERT_TRUE(said) << replace_with;
    EXPECT_NE(said->find("another machine"), std::string::npos) << *said;
    EXPECT_EQ(ReadWhole(victim), "same bytes");
  }
}

}  // namespace
}  // namespace duovex::test
