#include "db/loading_phase.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "core/error.h"
#include "db/refused_files.h"
#include "image/fingerprint_file.h"
#include "tests/db/db_fixtures.h"
#include "tests/db/step_kill.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

using test::DataFolder;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 24-bit bottom-up BI_RGB file of one colour, with a lighter left half so that cutting
// finds no uniform border.
std::string BmpBytes(int width, int height, std::uint8_t shade) {
  const int row_bytes = (width * 3 + 3) / 4 * 4;
  const auto image_size = static_cast<std::uint32_t>(row_bytes * height);
  std::string bytes = "BM";
  PutLe(bytes, 54 + image_size, 4);
  PutLe(bytes, 0, 4);
  PutLe(bytes, 54, 4);
  PutLe(bytes, 40, 4);
  PutLe(bytes, static_cast<std::uint32_t>(width), 4);
  PutLe(bytes, static_cast<std::uint32_t>(height), 4);
  PutLe(bytes, 1, 2);
  PutLe(bytes, 24, 2);
  PutLe(bytes, 0, 4);
  PutLe(bytes, image_size, 4);
  PutLe(bytes, 2835, 4);
  PutLe(bytes, 2835, 4);
  PutLe(bytes, 0, 4);
  PutLe(bytes, 0, 4);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const auto value = static_cast<char>(x < width / 2 ? shade : shade / 2);
      row += {value, value, value};
    }
    row.resize(static_cast<std::size_t>(row_bytes), '\0');
    bytes += row;
  }
  return bytes;
}

// The recorder, also telling the test about every step as it starts.
class StepWatchingObserver : public RecordingObserver {
 public:
  std::function<void(Step)> on_step;
  void StepStarted(Step step) override {
    RecordingObserver::StepStarted(step);
    if (on_step) on_step(step);
  }
};

class LoadingPhase : public ::testing::Test {
 protected:
  void SetUp() override {
    status.SetClockText([] { return std::string("T"); });
    status.SetCurrentPhase(Phase::kLoading);
    database.OpenDatabase();
  }

  // Every write gives the file a modification time of its own, a second after the last and
  // long enough ago for its stamp to be trusted, as successive edits of a real file would.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder.root().Write("pics/" + name, bytes);
    SetTime(path, kFirstTime + std::int64_t{1'000'000'000} * ++writes_);
    return path;
  }
  static void SetTime(const std::string& path, std::int64_t time_ns) {
    const timespec times[2] = {{time_ns / 1'000'000'000, time_ns % 1'000'000'000},
                               {time_ns / 1'000'000'000, time_ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
  static std::int64_t TimeOf(const std::string& path) { return QueryFileState(path)->mtime_ns; }
  // The stamp of the file as it is now.
  static FileStamp StampNow(const std::string& path, bool cut_fields) {
    const FileState state = *QueryFileState(path);
    return {.size = state.size,
            .mtime_ns = state.mtime_ns,
            .cut_fields = cut_fields,
            .ctime_ns = state.ctime_ns,
            .inode = state.inode};
  }
  std::string AddFile(const std::string& name, const std::string& bytes) {
    const std::string path = Write(name, bytes);
    sets.files.push_back({path, kTagNew});
    return path;
  }
  // A new run over the given paths, as the start command would make it.
  LoadingCounts Run(const std::vector<std::string>& paths) {
    sets.Clear();
    for (const std::string& path : paths) sets.files.push_back({path, kTagNew});
    return LoadFiles(status, sets, database, settings);
  }
  // Same size as a real image, but no decoder accepts it; with `keep_time` the file keeps
  // its modification time, so only a decode could tell it changed.
  void Spoil(const std::string& path, bool keep_time = false) {
    const std::int64_t time = TimeOf(path);
    const auto size = std::filesystem::file_size(path);
    Write(path.substr(folder.root().path().size() + 5), std::string(size, 'z'));
    if (keep_time) SetTime(path, time);
  }
  // Reopens the database from its files, as the next start would.
  void Reopen() {
    database.CloseDatabase();
    database.OpenDatabase();
  }

  static constexpr std::int64_t kFirstTime = 1'600'000'000'000'000'000;
  int writes_ = 0;

  DataFolder folder;
  StepWatchingObserver observer;
  Status status{observer};
  Database database{folder.data()};
  Settings settings;
  WorkingSets sets;
};

TEST_F(LoadingPhase, AnEmptyListLogsBothLinesSavesAndFillsTheGauge) {
  database.AddToDatabase("/tail.jpg", test::SampleRecord(1));  // the final save sorts it in
  LoadFiles(status, sets, database, settings);
  EXPECT_EQ(status.log_text(), "T: Loading Files Started\r\nT: Loading Files Completed\r\n");
  EXPECT_EQ(observer.gauges[Phase::kLoading].progress, 100);
  EXPECT_EQ(observer.gauges[Phase::kLoading].maximum, 100);
  EXPECT_EQ(folder.Read(kNamesFileName), "/tail.jpg\r\n");
}

TEST_F(LoadingPhase, FilesThatCannotBeFingerprintedLeaveTheRunSilently) {
  AddFile("bad.bmp", "BM not really");
  const std::string good = AddFile("good.bmp", BmpBytes(10, 10, 200));
  AddFile("thin.bmp", BmpBytes(9, 200, 200));
  std::string first_label;
  std::string first_caption;
  observer.on_process_messages = [&] {
    if (first_label.empty()) first_label = observer.operation;
    if (first_caption.empty()) first_caption = observer.caption;
  };
  LoadFiles(status, sets, database, settings);

  // The first file refreshes at once; done counts the failed files too.
  EXPECT_EQ(first_label, "1 of 3 Loading...  " + folder.root().path() + "pics/bad.bmp");
  EXPECT_EQ(first_caption, "33% Loading - Duovex");
  ASSERT_EQ(sets.files.size(), 1u);
  EXPECT_EQ(sets.files[0].path, good);
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  const CompactRecord& record = *sets.fingerprints[0];
  EXPECT_EQ(record.Width, 10);
  EXPECT_EQ(record.Height, 10);
  EXPECT_EQ(record.FileSize, static_cast<std::int32_t>(std::filesystem::file_size(good)));
  EXPECT_EQ(database.index(), (std::vector<TDBasePair>{{good, 0}}));
  EXPECT_EQ(database.records()[0], sets.fingerprints[0]);
  EXPECT_EQ(status.log_text(), "T: Loading Files Started\r\nT: Loading Files Completed\r\n");
  EXPECT_TRUE(observer.errors.empty());
  EXPECT_EQ(folder.Read(kNamesFileName), good + "\r\n");
}

// A file refused once is remembered with its stamp: the next run refuses it again from the
// companion, without writing anything; once it is a picture it is fingerprinted and forgotten.
TEST_F(LoadingPhase, ARefusedFileIsRememberedUntilItChanges) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    settings.Threads = threads;
    const std::string bad = Write("bad" + std::to_string(threads) + ".bmp", "BM not really");
    const std::string thin = Write("thin" + std::to_string(threads) + ".bmp", BmpBytes(9, 90, 9));
    EXPECT_EQ(Run({bad, thin}).failed, 2);
    Reopen();
    const std::optional<RefusedFiles> stored = ParseRefusals(folder.Read(kRefusalsFileName));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->count(bad), 1u);
    EXPECT_EQ(stored->at(bad),
              (RefusedStamp{.stamp = StampNow(bad, false), .extra_formats = false}));
    EXPECT_EQ(stored->count(thin), 1u);

    test::StepRecorder steps;
    database.set_step_observer(&steps);
    const LoadingCounts again = Run({bad, thin});
    EXPECT_EQ(again.failed, 2);
    EXPECT_TRUE(sets.files.empty());
    EXPECT_TRUE(steps.steps.empty());  // nothing learnt, nothing written
    database.set_step_observer(nullptr);

    Write("bad" + std::to_string(threads) + ".bmp", BmpBytes(12, 12, 40));
    EXPECT_EQ(Run({bad, thin}).fingerprinted, 1);
    Reopen();
    EXPECT_EQ(database.refusals().count(bad), 0u);
    EXPECT_EQ(database.refusals().count(thin), 1u);
  }
}

// A refusal planted for a good picture shows when the companion is trusted: the picture is
// then left out without being read. Anything that tells the file or its reading apart, and
// a damaged companion, has it fingerprinted.
TEST_F(LoadingPhase, ARememberedRefusalHoldsOnlyForTheSameFileReadTheSameWay) {
  struct Case {
    const char* name;
    std::function<void(RefusedStamp&)> change;  // the planted refusal against the file
    bool flip_a_byte = false;
    bool refused;
  };
  const Case cases[] = {
      {.name = "unchanged", .change = [](RefusedStamp&) {}, .refused = true},
      {.name = "older time",
       .change = [](RefusedStamp& r) { r.stamp.mtime_ns -= 1; },
       .refused = false},
      {.name = "other inode",
       .change = [](RefusedStamp& r) { r.stamp.inode += 1; },
       .refused = false},
      {.name = "made with cutting",
       .change = [](RefusedStamp& r) { r.stamp.cut_fields = true; },
       .refused = false},
      {.name = "made with the extra formats",
       .change = [](RefusedStamp& r) { r.extra_formats = true; },
       .refused = false},
      {.name = "time not trusted",
       .change = [](RefusedStamp& r) { r.stamp.mtime_ns = kUntrustedTime; },
       .refused = false},
      {.name = "damaged companion",
       .change = [](RefusedStamp&) {},
       .flip_a_byte = true,
       .refused = false},
  };
  int k = 0;
  for (const Case& c : cases) {
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      settings.Threads = threads;
      const std::string path = Write("good" + std::to_string(k++) + ".bmp", BmpBytes(12, 12, 70));
      RefusedStamp planted{.stamp = StampNow(path, false), .extra_formats = false};
      c.change(planted);
      std::string bytes = FormatRefusals({{path, planted}});
      if (c.flip_a_byte) bytes[30] = static_cast<char>(bytes[30] ^ 1);
      database.CloseDatabase();
      folder.Write(kRefusalsFileName, bytes);
      database.OpenDatabase();
      const LoadingCounts counts = Run({path});
      EXPECT_EQ(counts.failed, c.refused ? 1 : 0);
      EXPECT_EQ(counts.fingerprinted, c.refused ? 0 : 1);
    }
  }
}

struct ModeCase {
  const char* name;
  bool cut_fields;
};

void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class LoadingPhaseInEitherMode : public LoadingPhase,
                                 public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    LoadingPhase::SetUp();
    settings.CutFields = GetParam().cut_fields;
  }
};

TEST_P(LoadingPhaseInEitherMode, AnUnchangedFileIsReusedWithoutDecodingAfterARestart) {
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({path});
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  const std::string stored = test::RecordBytes(*sets.fingerprints[0]);
  EXPECT_EQ(database.StampOf(0), StampNow(path, GetParam().cut_fields));
  Reopen();

  test::StepRecorder steps;
  database.set_step_observer(&steps);
  const LoadingCounts counts = Run({path});
  EXPECT_EQ(counts.reused, 1);
  EXPECT_EQ(counts.fingerprinted, 0);
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  EXPECT_EQ(test::RecordBytes(*sets.fingerprints[0]), stored);
  EXPECT_EQ(database.index().size(), 1u);
  // Nothing changed, so the final save has nothing to write.
  EXPECT_TRUE(steps.steps.empty());
  database.set_step_observer(nullptr);
}

// A rewrite of the same size whose modification time is put back (as copies and metadata
// editors that keep times do) still moves the change time; a file replaced by another under
// the same name and times has another inode.
TEST_P(LoadingPhaseInEitherMode, ARewriteWithItsOldTimePutBackIsFingerprintedAgain) {
  struct Case {
    const char* name;
    bool replace;  // a new file renamed over the old one, instead of a rewrite in place
  };
  for (const Case c : {Case{.name = "rewritten in place", .replace = false},
                       Case{.name = "replaced by another file", .replace = true}}) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
    Run({path});
    ASSERT_EQ(sets.fingerprints.size(), 1u);
    Reopen();
    const std::int64_t time = TimeOf(path);
    const std::string other = BmpBytes(12, 12, 30);
    if (c.replace) {
      const std::string replacement = folder.root().Write("pics/new.bmp", other);
      SetTime(replacement, time);
      std::filesystem::rename(replacement, path);
    } else {
      folder.root().Write("pics/a.bmp", other);
      SetTime(path, time);
    }
    ASSERT_EQ(TimeOf(path), time);
    const LoadingCounts counts = Run({path});
    EXPECT_EQ(counts.fingerprinted, 1);
    ASSERT_EQ(sets.fingerprints.size(), 1u);
    EXPECT_EQ(
        test::RecordBytes(*sets.fingerprints[0]),
        test::RecordBytes(FingerprintFile(path, {.cut_fields = GetParam().cut_fields}).record()));
    Reopen();
  }
}

TEST_P(LoadingPhaseInEitherMode, AFileRewrittenInPlaceWithTheSameSizeIsFingerprintedAgain) {
  // Two identical pictures; then one is inverted in place, which keeps its size.
  const std::string a = Write("a.bmp", BmpBytes(12, 12, 200));
  const std::string b = Write("b.bmp", BmpBytes(12, 12, 200));
  Run({a, b});
  ASSERT_EQ(sets.fingerprints.size(), 2u);
  EXPECT_EQ(test::RecordBytes(*sets.fingerprints[0]), test::RecordBytes(*sets.fingerprints[1]));
  Reopen();

  Write("b.bmp", BmpBytes(12, 12, 55));
  Run({a, b});
  ASSERT_EQ(sets.fingerprints.size(), 2u);
  EXPECT_LT(sets.fingerprints[1]->MeanBlue, sets.fingerprints[0]->MeanBlue);
  // What a first run over the changed files would store, byte for byte.
  EXPECT_EQ(test::RecordBytes(*sets.fingerprints[1]),
            test::RecordBytes(FingerprintFile(b, {.cut_fields = GetParam().cut_fields}).record()));
}

TEST_P(LoadingPhaseInEitherMode, ARecordMadeInTheOtherModeIsFingerprintedAgain) {
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  settings.CutFields = !GetParam().cut_fields;
  Run({path});
  settings.CutFields = GetParam().cut_fields;
  Reopen();
  Spoil(path, /*keep_time=*/true);
  Run({path});
  EXPECT_TRUE(sets.fingerprints.empty());  // decoded, which now fails
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingPhaseInEitherMode,
                         ::testing::Values(ModeCase{.name = "CuttingOn", .cut_fields = true},
                                           ModeCase{.name = "CuttingOff", .cut_fields = false}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return info.param.name;
                         });

// Tolerant matching makes and reuses the records of the same run without it: a record made
// without border cutting is reused, one made with "Cut Fields" is fingerprinted again; the
// tolerant record beside it is the border-cut one.
TEST_F(LoadingPhase, TolerantMatchingReusesTheRecordsOfTheRunWithoutIt) {
  const std::string uncut = Write("uncut.bmp", BmpBytes(12, 12, 90));
  const std::string cut = Write("cut.bmp", BmpBytes(12, 12, 90));
  Run({uncut});
  settings.CutFields = true;
  Run({cut});
  settings.CutFields = false;
  settings.TolerantMatching = true;
  Reopen();
  Spoil(cut, /*keep_time=*/true);
  const LoadingCounts counts = Run({uncut, cut});
  EXPECT_EQ(counts.reused, 1);
  EXPECT_EQ(counts.failed, 1);  // decoded, which now fails
  ASSERT_EQ(sets.files.size(), 1u);
  EXPECT_EQ(sets.files[0].path, uncut);
  EXPECT_NE(sets.fingerprints[0]->CropState, kCropStateDone);

  const std::string fresh = Write("fresh.bmp", BmpBytes(12, 12, 90));
  Run({fresh});
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  ASSERT_EQ(sets.tolerant_records.size(), 1u);
  EXPECT_NE(sets.fingerprints[0]->CropState, kCropStateDone);
  EXPECT_EQ(sets.tolerant_records[0]->CropState, kCropStateDone);
  EXPECT_FALSE(database.StampOf(database.FindInDatabase(fresh))->cut_fields);
}

// The files a run without tolerant matching leaves, in one text; and the tolerant records.
std::string OwnFiles(const DataFolder& folder) {
  std::string all;
  for (const char* name :
       {kIndexFileName, kNamesFileName, kRecordsFileName, kStampsFileName, kDigestsFileName}) {
    all += folder.Read(name) + '|';
  }
  return all;
}
bool HasTolerantFile(const DataFolder& folder) {
  return std::filesystem::exists(folder.File(kTolerantFileName));
}

// What a decode of `path` gives as its tolerant record.
std::string TolerantBytesOf(const std::string& path) {
  return test::RecordBytes(*FingerprintFile(path, {.tolerant_record = true}).tolerant_record());
}

// A warm run with tolerant matching takes both records as kept, decoding nothing, and writes
// nothing.
TEST_F(LoadingPhase, AWarmTolerantRunReusesBothRecordsWithoutADecode) {
  settings.TolerantMatching = true;
  const std::string a = Write("a.bmp", BmpBytes(40, 30, 90));
  const std::string b = Write("b.bmp", BmpBytes(50, 40, 200));
  const std::vector<std::string> expected = {TolerantBytesOf(a), TolerantBytesOf(b)};
  Run({a, b});
  Reopen();
  ASSERT_TRUE(HasTolerantFile(folder));
  const std::string own = OwnFiles(folder);
  const std::string tolerant = folder.Read(kTolerantFileName);
  const LoadingCounts counts = Run({a, b});
  EXPECT_EQ(counts.reused, 2);
  EXPECT_EQ(counts.decoded_for_tolerant, 0);
  ASSERT_EQ(sets.tolerant_records.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_NE(sets.tolerant_records[i], nullptr);
    EXPECT_EQ(test::RecordBytes(*sets.tolerant_records[i]), expected[i]);
  }
  Reopen();
  EXPECT_EQ(OwnFiles(folder), own);
  EXPECT_EQ(folder.Read(kTolerantFileName), tolerant);
}

// On a database a run without tolerant matching made, a tolerant run decodes only to add the
// tolerant records: the database files stay as they were, byte for byte, and the next tolerant
// run finds the records kept.
TEST_F(LoadingPhase, ATolerantRunOnAPlainDatabaseAddsOnlyTheTolerantRecords) {
  const std::string a = Write("a.bmp", BmpBytes(40, 30, 90));
  const std::string b = Write("b.bmp", BmpBytes(50, 40, 200));
  Run({a, b});
  Reopen();
  const std::string own = OwnFiles(folder);
  EXPECT_FALSE(HasTolerantFile(folder));

  settings.TolerantMatching = true;
  LoadingCounts counts = Run({a, b});
  EXPECT_EQ(counts.reused, 2);
  EXPECT_EQ(counts.fingerprinted, 0);
  EXPECT_EQ(counts.decoded_for_tolerant, 2);
  ASSERT_EQ(sets.tolerant_records.size(), 2u);
  EXPECT_EQ(test::RecordBytes(*sets.tolerant_records[1]), TolerantBytesOf(b));
  Reopen();
  EXPECT_EQ(OwnFiles(folder), own);
  ASSERT_TRUE(HasTolerantFile(folder));

  counts = Run({a, b});
  EXPECT_EQ(counts.reused, 2);
  EXPECT_EQ(counts.decoded_for_tolerant, 0);
  ASSERT_NE(sets.tolerant_records[0], nullptr);
  EXPECT_EQ(sets.tolerant_records[0]->CropState, kCropStateDone);
}

// A run without tolerant matching neither reads nor writes the tolerant records, even when it
// changes the database; those of unchanged files still hold for the next tolerant run.
TEST_F(LoadingPhase, APlainRunLeavesTheTolerantRecordsAlone) {
  settings.TolerantMatching = true;
  const std::string a = Write("a.bmp", BmpBytes(40, 30, 90));
  Run({a});
  Reopen();
  const std::string tolerant = folder.Read(kTolerantFileName);

  settings.TolerantMatching = false;
  const std::string b = Write("b.bmp", BmpBytes(50, 40, 200));
  Run({a, b});
  EXPECT_TRUE(sets.tolerant_records.empty());
  Reopen();
  EXPECT_EQ(folder.Read(kTolerantFileName), tolerant);

  settings.TolerantMatching = true;
  const LoadingCounts counts = Run({a, b});
  EXPECT_EQ(counts.reused, 2);
  EXPECT_EQ(counts.decoded_for_tolerant, 1);  // b's, which the plain run did not make
  ASSERT_EQ(sets.tolerant_records.size(), 2u);
  ASSERT_NE(sets.tolerant_records[0], nullptr);
  EXPECT_EQ(test::RecordBytes(*sets.tolerant_records[1]), TolerantBytesOf(b));
}

// A tolerant record is never trusted beyond the file it was made from: a damaged companion,
// or a record whose file changed since, is made again from the file.
TEST_F(LoadingPhase, ADamagedOrStaleTolerantRecordIsMadeAgain) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  // Flips a bit of the first entry at `offset` from its start; with `reseal` under a trailer
  // that matches again, so that only the entry's own ties can tell.
  const auto change_entry = [this](std::size_t offset, bool reseal) {
    std::string bytes = folder.Read(kTolerantFileName);
    bytes.at(24 + offset) ^= 0x10;
    if (reseal) test::Reseal(bytes);
    folder.Write(kTolerantFileName, bytes);
  };
  const std::vector<Case> cases = {
      {.name = "a byte of the record changed", .spoil = [&] { change_entry(200, false); }},
      {.name = "taken with another record", .spoil = [&] { change_entry(9, true); }},
      {.name = "taken from another version of the file", .spoil = [&] { change_entry(24, true); }},
      {.name = "taken for another path", .spoil = [&] { change_entry(0, true); }},
      {.name = "cut short",
       .spoil =
           [this] {
             const std::string bytes = folder.Read(kTolerantFileName);
             folder.Write(kTolerantFileName, bytes.substr(0, bytes.size() - 7));
           }},
      {.name = "the file rewritten", .spoil = [this] { Write("a.bmp", BmpBytes(40, 30, 30)); }},
  };
  settings.TolerantMatching = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = Write("a.bmp", BmpBytes(40, 30, 90));
    Run({a});
    Reopen();
    c.spoil();
    Reopen();
    LoadingCounts counts = Run({a});
    EXPECT_EQ(counts.decoded_for_tolerant + counts.fingerprinted, 1);
    ASSERT_EQ(sets.tolerant_records.size(), 1u);
    ASSERT_NE(sets.tolerant_records[0], nullptr);
    EXPECT_EQ(test::RecordBytes(*sets.tolerant_records[0]), TolerantBytesOf(a));
    Reopen();
    // Written again whole: the next run trusts it.
    const std::string written = folder.Read(kTolerantFileName);
    counts = Run({a});
    EXPECT_EQ(counts.reused, 1);
    EXPECT_EQ(counts.decoded_for_tolerant, 0);
    ASSERT_NE(sets.tolerant_records.at(0), nullptr);
    Reopen();
    EXPECT_EQ(folder.Read(kTolerantFileName), written);
  }
}

TEST_F(LoadingPhase, ADatabaseWithoutStampsIsReusedAsBeforeAndStampedOnTheWay) {
  settings.CutFields = true;
  const std::string cut = Write("cut.bmp", BmpBytes(12, 12, 90));
  Run({cut});
  settings.CutFields = false;
  const std::string uncut = Write("uncut.bmp", BmpBytes(12, 12, 90));
  Run({uncut});
  database.CloseDatabase();
  std::filesystem::remove(folder.File(kStampsFileName));  // as an older version leaves it
  database.OpenDatabase();
  ASSERT_EQ(database.index().size(), 2u);
  EXPECT_FALSE(database.StampOf(0));
  EXPECT_FALSE(database.StampOf(1));

  // Cutting on: a record made with cutting is reused on its size alone, the other decoded.
  settings.CutFields = true;
  Spoil(cut, /*keep_time=*/true);
  Spoil(uncut, /*keep_time=*/true);
  Run({cut, uncut});
  ASSERT_EQ(sets.files.size(), 1u);
  EXPECT_EQ(sets.files[0].path, cut);
  // The reused record now has its stamp, and the next start finds it in the companion.
  Reopen();
  EXPECT_EQ(database.StampOf(database.FindInDatabase(cut)), StampNow(cut, true));
}

// The digests taken while a file is read come back with its reused record after a restart; a
// record reused on its size alone (a database of an older version) has none until its file is
// read again.
TEST_F(LoadingPhase, DigestsComeBackWithAStampedRecordOnly) {
  settings.CutFields = true;
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({path});
  ASSERT_EQ(sets.digests.size(), 1u);
  const FileDigests taken = sets.digests[0];
  ASSERT_TRUE(taken.content && taken.pixels);
  EXPECT_EQ(taken, FingerprintFile(path, {.cut_fields = true}).digests());
  EXPECT_EQ(database.DigestsOf(0), taken);

  Reopen();
  EXPECT_EQ(Run({path}).reused, 1);
  ASSERT_EQ(sets.digests.size(), 1u);
  EXPECT_EQ(sets.digests[0], taken);

  database.CloseDatabase();
  std::filesystem::remove(folder.File(kStampsFileName));  // as an older version leaves it
  database.OpenDatabase();
  EXPECT_EQ(Run({path}).reused, 1);
  ASSERT_EQ(sets.digests.size(), 1u);
  EXPECT_EQ(sets.digests[0], FileDigests{});
}

TEST_F(LoadingPhase, AFirstVersionStampIsTrustedAsBeforeAndTakesTheChangeTime) {
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({path});
  database.CloseDatabase();
  const std::string companion = folder.File(kStampsFileName);
  const std::optional<std::vector<StampEntry>> entries = ReadStamps(companion, 1);
  ASSERT_TRUE(entries);
  std::ofstream(companion, std::ios::binary | std::ios::trunc)
      << test::FirstVersionStamps(*entries);
  database.OpenDatabase();
  ASSERT_TRUE(database.StampOf(0));
  EXPECT_FALSE(database.StampOf(0)->KnowsChangeTime());

  const LoadingCounts counts = Run({path});
  EXPECT_EQ(counts.reused, 1);
  EXPECT_EQ(counts.fingerprinted, 0);
  Reopen();
  EXPECT_EQ(database.StampOf(0), StampNow(path, false));
}

TEST_F(LoadingPhase, AFileChangedWithinTheLastSecondsIsNotTrustedByItsTime) {
  const FileState state{.size = 10, .mtime_ns = 5'000'000'000};
  EXPECT_EQ(MakeStamp(state, true, 5'000'000'000).mtime_ns, kUntrustedTime);
  EXPECT_EQ(MakeStamp(state, true, 6'999'999'999).mtime_ns, kUntrustedTime);
  EXPECT_EQ(MakeStamp(state, false, 7'000'000'001),
            (FileStamp{.size = 10, .mtime_ns = 5'000'000'000, .cut_fields = false}));
}

TEST_F(LoadingPhase, WithoutCuttingAKnownFileIsFingerprintedAgainInPlace) {
  const std::string other = Write("0.bmp", BmpBytes(10, 10, 10));
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({other, path});
  const RecordPtr first = database.RecordOf(database.FindInDatabase(path));
  const int slot = database.index()[database.FindInDatabase(path)].RecordIndex;

  Write("a.bmp", BmpBytes(12, 12, 250));  // same size, other content, a later time
  Run({path});
  const int position = database.FindInDatabase(path);
  EXPECT_EQ(database.index().size(), 2u);
  EXPECT_EQ(database.index()[position].RecordIndex, slot);
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  EXPECT_NE(sets.fingerprints[0], first);
  EXPECT_EQ(database.RecordOf(position), sets.fingerprints[0]);
  EXPECT_GT(sets.fingerprints[0]->MeanBlue, first->MeanBlue);
}

TEST_F(LoadingPhase, AChangedSizeIsFingerprintedAgainUnderTheSameEntry) {
  settings.CutFields = true;
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({path});
  Write("a.bmp", BmpBytes(14, 12, 90));
  Run({path});
  EXPECT_EQ(database.index().size(), 1u);
  EXPECT_EQ(database.RecordOf(0)->Width, 14);
}

TEST_F(LoadingPhase, AKnownFileThatFailsKeepsItsStoredRecord) {
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({path});
  const RecordPtr stored = database.RecordOf(0);
  Spoil(path);
  Run({path});  // CutFields off: decoded again, which fails
  EXPECT_TRUE(sets.files.empty());
  EXPECT_TRUE(sets.fingerprints.empty());
  EXPECT_EQ(database.RecordOf(0), stored);
}

struct AutoSaveCase {
  const char* name;
  bool allow_auto_saving;
  std::vector<std::size_t> entries_at_saves;
};

void PrintTo(const AutoSaveCase& row, std::ostream* out) { *out << row.name; }

class LoadingPhaseAutoSave : public LoadingPhase,
                             public ::testing::WithParamInterface<AutoSaveCase> {};

TEST_P(LoadingPhaseAutoSave, SavesWhenTheTailReachesTheIntervalLessOne) {
  settings.AllowAutoSaving = GetParam().allow_auto_saving;
  settings.AutoSaveInterval = 500;
  const std::string image = BmpBytes(10, 10, 120);
  for (int i = 0; i < 1200; ++i) {
    AddFile("f" + std::to_string(i) + ".bmp", image);
    // Failed files do not count towards a save.
    if (i % 25 == 0) AddFile("f" + std::to_string(i) + "x.bmp", "broken");
  }
  std::vector<std::size_t> entries_at_saves;
  observer.on_step = [&](Step step) {
    if (step == Step::kAutoSavingDatabase) {
      entries_at_saves.push_back(database.index().size());
    }
  };
  LoadFiles(status, sets, database, settings);
  EXPECT_EQ(entries_at_saves, GetParam().entries_at_saves);
  EXPECT_EQ(sets.files.size(), 1200u);
  EXPECT_EQ(database.last_sorted(), 1199);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingPhaseAutoSave,
                         ::testing::Values(AutoSaveCase{.name = "Allowed",
                                                        .allow_auto_saving = true,
                                                        .entries_at_saves = {499, 998, 1200}},
                                           AutoSaveCase{.name = "SwitchedOff",
                                                        .allow_auto_saving = false,
                                                        .entries_at_saves = {1200}}),
                         [](const ::testing::TestParamInfo<AutoSaveCase>& info) {
                           return info.param.name;
                         });

TEST_F(LoadingPhase, AStopAfterTheFirstFileSavesItAndPassesThrough) {
  const std::string a = AddFile("a.bmp", BmpBytes(10, 10, 1));
  AddFile("b.bmp", BmpBytes(10, 10, 2));
  AddFile("c.bmp", BmpBytes(10, 10, 3));
  // The first refresh comes before the first file, as a Stop click during it would.
  observer.on_process_messages = [&] { status.RequestCancel(); };
  EXPECT_THROW(LoadFiles(status, sets, database, settings), Cancelled);
  EXPECT_EQ(sets.fingerprints.size(), 1u);
  EXPECT_EQ(folder.Read(kIndexFileName), test::Le32(0) + test::Le32(0));
  EXPECT_EQ(folder.Read(kNamesFileName), a + "\r\n");
  EXPECT_EQ(status.log_text(), "T: Loading Files Started\r\n");
}

TEST_F(LoadingPhase, WithWorkersAStopStillEndsAfterTheCurrentFile) {
  settings.Threads = 8;
  const std::string a = AddFile("a.bmp", BmpBytes(10, 10, 1));
  for (int k = 0; k < 20; ++k) AddFile("n" + std::to_string(k) + ".bmp", BmpBytes(10, 10, 2));
  // The first refresh comes before the first file is decided, while the workers decode ahead.
  observer.on_process_messages = [&] { status.RequestCancel(); };
  EXPECT_THROW(LoadFiles(status, sets, database, settings), Cancelled);
  EXPECT_EQ(sets.fingerprints.size(), 1u);
  EXPECT_EQ(folder.Read(kNamesFileName), a + "\r\n");
  EXPECT_EQ(status.log_text(), "T: Loading Files Started\r\n");
}

// One tree of pictures, loaded into fresh databases with 1, 2 and 8 threads in both modes:
// a first run in the other mode over half of the files, then a run over all of them
// (replacing and appending records, with files that fail among them and interval saves on the
// way), then the same run again (reusing every record).
struct ThreadedRun {
  std::vector<std::string> files;  // the file list after the last run
  std::vector<std::string> fingerprints;
  test::DatabaseFiles database;
  std::vector<std::string> steps;  // every save step of the runs, by file name
};

class LoadingPhaseThreads : public ::testing::TestWithParam<ModeCase> {
 protected:
  LoadingPhaseThreads() {
    std::mt19937 random(kSeed);
    for (int k = 0; k < 60; ++k) {
      const std::string name = "pics/" + std::to_string(k) + (k % 13 == 5 ? ".txt" : ".bmp");
      std::string bytes;
      if (k % 11 == 3) {
        bytes = "BM not really";
      } else if (k % 17 == 8) {
        bytes = BmpBytes(9, 40, 7);
      } else {
        bytes = BmpBytes(10 + static_cast<int>(random() % 90), 10 + static_cast<int>(random() % 90),
                         static_cast<std::uint8_t>(random()));
      }
      paths_.push_back(pictures_.Write(name, bytes));
      const std::int64_t time = 1'600'000'000'000'000'000 + std::int64_t{1'000'000'000} * k;
      const timespec times[2] = {{time / 1'000'000'000, 0}, {time / 1'000'000'000, 0}};
      ::utimensat(AT_FDCWD, paths_.back().c_str(), times, 0);
    }
  }

  ThreadedRun Load(int threads) const {
    DataFolder data;
    RecordingObserver observer;
    Status status(observer);
    Database database(data.data());
    database.OpenDatabase();
    test::StepRecorder steps;
    database.set_step_observer(&steps);
    Settings settings;
    settings.Threads = threads;
    settings.CutFields = !GetParam().cut_fields;
    settings.AutoSaveInterval = 10;
    WorkingSets sets;
    for (std::size_t k = 0; k < paths_.size(); k += 2) sets.files.push_back({paths_[k], kTagNew});
    LoadFiles(status, sets, database, settings);
    settings.CutFields = GetParam().cut_fields;
    for (int again = 0; again < 2; ++again) {
      sets.Clear();
      for (const std::string& path : paths_) sets.files.push_back({path, kTagNew});
      LoadFiles(status, sets, database, settings);
    }
    database.set_step_observer(nullptr);

    ThreadedRun run;
    for (const WorkingFile& file : sets.files) run.files.push_back(file.path);
    for (const RecordPtr& record : sets.fingerprints) {
      run.fingerprints.push_back(test::RecordBytes(*record));
    }
    run.database = data.ReadAll();
    for (const test::StepSeen& step : steps.steps) {
      run.steps.push_back(std::to_string(static_cast<int>(step.step)) + " " +
                          std::filesystem::path(step.path).filename().string());
    }
    return run;
  }

  static constexpr std::uint32_t kSeed = 15;
  test::TempFolder pictures_;
  std::vector<std::string> paths_;
};

TEST_P(LoadingPhaseThreads, EveryThreadCountGivesTheOneThreadResult) {
  const ThreadedRun reference = Load(1);
  ASSERT_GT(reference.files.size(), 40u);
  ASSERT_LT(reference.files.size(), paths_.size());  // some files failed and were dropped
  for (const int threads : {2, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads) + ", seed " + std::to_string(kSeed));
    const ThreadedRun run = Load(threads);
    EXPECT_EQ(run.files, reference.files);
    EXPECT_EQ(run.fingerprints, reference.fingerprints);
    EXPECT_TRUE(run.database == reference.database);
    EXPECT_EQ(run.steps, reference.steps);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingPhaseThreads,
                         ::testing::Values(ModeCase{.name = "Plain", .cut_fields = false},
                                           ModeCase{.name = "CuttingFields", .cut_fields = true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace duovex
