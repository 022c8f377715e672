// Making bundles: every picture of a tree with the record a scan would make, shards that split
// a tree without overlap, a stop that leaves a valid partial bundle and a resume that goes on
// from it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <set>

#include "bundle/bundle_maker.h"
#include "bundle/bundle_writer.h"
#include "bundle/volume_identity.h"
#include "image/fingerprint_file.h"
#include "tests/bundle/bundle_tree.h"
#include "tests/support/recording_observer.h"

namespace duovex::test {
namespace {

// Gives a record's stored bytes, so that two records can be compared without listing their fields.
std::string RecordBytes(const auto& record) {
  std::array<std::uint8_t, kRecordSize> bytes{};
  record.WriteTo(bytes);
  return {bytes.begin(), bytes.end()};
}

class BundleMakerTest : public ::testing::Test {
 protected:
  // Uses a new Status for each run, so a cancel requested in one run cannot stop the next.
  BundleReport Make(const BundleRequest& request) {
    Status status(observer_);
    return MakeBundle(request, status);
  }
  // Leaves threads, shard, modes and resume at their defaults. Each test changes only what it is
  // about.
  BundleRequest Request(const std::string& name) const {
    return {.bundle_path = tree_.folder.path() + name, .root = tree_.root, .files = tree_.files};
  }

  BundleTree tree_{10};
  RecordingObserver observer_;
};

// Eleven files are asked for and ten can be decoded: the eleventh becomes one problem and does not
// stop the run. The expected values are worked out again from the files themselves through stat
// and FingerprintFile.
TEST_F(BundleMakerTest, HoldsEveryPictureWithTheRecordsAndDigestsOfAScan) {
  tree_.folder.Write("pictures/notes.jpg", "not a picture");
  BundleRequest request = Request("all.dvb");
  request.files.push_back(tree_.folder.path() + "pictures/notes.jpg");
  request.both_modes = true;
  // Several threads may finish out of turn, yet the entries must come in the order of the request,
  // because the loop below pairs entry i with file i.
  request.threads = 3;
  const BundleReport report = Make(request);
  EXPECT_EQ(report.written, 10u);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("notes.jpg"), std::string::npos);
  // The run writes to a temporary file beside the bundle, which must be gone once the bundle
  // stands under its final name.
  EXPECT_FALSE(std::filesystem::exists(PartialBundlePath(request.bundle_path)));

  const BundleContents contents = ReadBundle(request.bundle_path);
  EXPECT_TRUE(contents.problems.empty());
  EXPECT_TRUE(contents.complete);
  EXPECT_EQ(contents.root, tree_.root);
  ASSERT_EQ(contents.entries.size(), 10u);
  VolumeIdentities volumes;
  for (std::size_t i = 0; i < contents.entries.size(); ++i) {
    const BundleEntry& entry = contents.entries[i];
    const std::string& path = tree_.files[i];
    EXPECT_EQ(tree_.root + "/" + entry.path, path);
    EXPECT_EQ(entry.host, HostName());
    struct stat state {};
    ASSERT_EQ(::stat(path.c_str(), &state), 0);
    EXPECT_EQ(entry.volume, volumes.Of(state.st_dev));
    EXPECT_EQ(entry.inode, state.st_ino);
    EXPECT_EQ(entry.mode, state.st_mode);
    EXPECT_EQ(entry.size, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    const FingerprintOutcome plain = FingerprintFile(path, {.cut_fields = false});
    const FingerprintOutcome cut = FingerprintFile(path, {.cut_fields = true});
    // Fatal, because the optional records and both outcomes are dereferenced right after it.
    ASSERT_TRUE(plain.ok() && cut.ok() && entry.plain && entry.cut) << path;
    EXPECT_EQ(RecordBytes(*entry.plain), RecordBytes(plain.record())) << path;
    EXPECT_EQ(RecordBytes(*entry.cut), RecordBytes(cut.record())) << path;
    EXPECT_EQ(entry.digests, plain.digests()) << path;
  }
}

// A multiset keeps duplicates, so a file that landed in two shards would make `seen` differ from
// `all`. A set would hide it.
TEST_F(BundleMakerTest, ShardsSplitTheTreeWithoutOverlap) {
  constexpr std::uint32_t kShards = 4;
  std::multiset<std::string> seen;
  for (std::uint32_t k = 0; k < kShards; ++k) {
    BundleRequest request = Request("shard" + std::to_string(k) + ".dvb");
    request.shard = {.index = k, .count = kShards};
    const BundleReport report = Make(request);
    const BundleContents contents = ReadBundle(request.bundle_path);
    EXPECT_EQ(contents.entries.size(), report.in_shard);
    for (const BundleEntry& entry : contents.entries) {
      EXPECT_TRUE(InShard(entry.path, request.shard));
      seen.insert(entry.path);
    }
  }
  std::multiset<std::string> all;
  // Cuts off the root and the slash after it, since entries hold paths relative to the root.
  for (const std::string& file : tree_.files) all.insert(file.substr(tree_.root.size() + 1));
  EXPECT_EQ(seen, all);
}

// The Status is made here and not by Make(), because the observer has to reach it to ask for the
// stop in the middle of the run.
TEST_F(BundleMakerTest, AStoppedRunLeavesAPartialBundleThatResumeCompletes) {
  Status status(observer_);
  observer_.on_progress = [&](const ProgressEvent& event) {
    if (event.advanced && event.done == 4) status.RequestCancel();
  };
  BundleRequest request = Request("stopped.dvb");
  // With one thread no other file is in progress when the stop is requested at the fourth, so
  // exactly 4 entries are written.
  request.threads = 1;
  const BundleReport stopped = MakeBundle(request, status);
  // The callback refers to this test's Status and would fire again when the resumed run reaches
  // its fourth file, so it is removed first.
  observer_.on_progress = nullptr;
  EXPECT_TRUE(stopped.stopped);
  ASSERT_EQ(stopped.written, 4u);
  const BundleContents partial = ReadBundle(request.bundle_path);
  EXPECT_TRUE(partial.has_trailer);
  EXPECT_FALSE(partial.complete);
  EXPECT_EQ(partial.entries.size(), stopped.written);

  // One file fingerprinted before the stop changes meanwhile: it is fingerprinted again.
  const std::string changed = tree_.root + "/" + partial.entries.front().path;
  tree_.Rewrite(changed, 77);
  request.resume = true;
  const BundleReport resumed = Make(request);
  EXPECT_FALSE(resumed.stopped);
  EXPECT_EQ(resumed.written, 10u);
  // Of the 4 entries one is out of date, so 3 are taken over and 7 files are fingerprinted.
  // `written` counts both kinds, which gives 10.
  EXPECT_EQ(resumed.resumed, stopped.written - 1);
  const BundleContents whole = ReadBundle(request.bundle_path);
  EXPECT_TRUE(whole.complete);
  ASSERT_EQ(whole.entries.size(), 10u);
  EXPECT_EQ(whole.entries.front().size,
            static_cast<std::int64_t>(std::filesystem::file_size(changed)));
}

TEST_F(BundleMakerTest, ResumeTakesUpWhatAKilledRunFlushed) {
  // A killed run leaves only the temporary file: whole entries, perhaps a torn one, no end mark.
  BundleRequest first = Request("killed.dvb");
  // Only the first five files go into the earlier run, so the resumed one has to take up old
  // entries and also add files that the old bundle never held.
  first.files.resize(5);
  Make(first);
  std::filesystem::rename(first.bundle_path, PartialBundlePath(first.bundle_path));
  // 30 bytes are more than the end mark takes, so the cut also reaches into the fifth entry. Four
  // entries are resumed and six are made, 10 in all.
  std::filesystem::resize_file(
      PartialBundlePath(first.bundle_path),
      std::filesystem::file_size(PartialBundlePath(first.bundle_path)) - 30);
  BundleRequest again = Request("killed.dvb");
  again.resume = true;
  const BundleReport report = Make(again);
  EXPECT_EQ(report.resumed, 4u);  // the fifth entry lost its end with the trailer
  EXPECT_EQ(report.written, 10u);
  EXPECT_TRUE(ReadBundle(again.bundle_path).complete);
}

TEST_F(BundleMakerTest, FilesOutsideTheRootAreLeftOutWithAMessage) {
  BundleRequest request = Request("outside.dvb");
  // The third path begins with the root's own text but climbs out through "..", so comparing
  // prefixes would not be enough to refuse it. The file it leads to exists, so its absence cannot
  // be the cause.
  request.files = {tree_.files[0], tree_.folder.Write("elsewhere/x.jpg", "x"),
                   tree_.root + "/../elsewhere/x.jpg"};
  const BundleReport report = Make(request);
  EXPECT_EQ(report.written, 1u);
  ASSERT_EQ(report.problems.size(), 2u);
  EXPECT_NE(report.problems[0].find("not below the root"), std::string::npos);
}

}  // namespace
}  // namespace duovex::test
