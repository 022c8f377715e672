#include "db/loading_phase.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/recording_toolkit.h"
#include "tests/db/db_fixtures.h"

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

// The recorder, also telling the test about every label text as it is set.
class LabelWatchingToolkit : public RecordingToolkit {
 public:
  std::function<void(Control, const std::string&)> on_set_text;
  void SetText(Control control, const std::string& text) override {
    RecordingToolkit::SetText(control, text);
    if (on_set_text) on_set_text(control, text);
  }
};

class LoadingPhase : public ::testing::Test {
 protected:
  void SetUp() override {
    status.SetClockText([] { return std::string("T"); });
    status.SetCurrentGauge(Control::Gauge2);
    database.OpenDatabase();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    return folder.root().Write("pics/" + name, bytes);
  }
  std::string AddFile(const std::string& name, const std::string& bytes) {
    const std::string path = Write(name, bytes);
    sets.files.push_back({path, kTagNew});
    return path;
  }
  // A new run over the given paths, as the start command would make it.
  void Run(const std::vector<std::string>& paths) {
    sets.Clear();
    for (const std::string& path : paths) sets.files.push_back({path, kTagNew});
    LoadFiles(status, sets, database, settings);
  }
  // Same size as a real image, but no decoder accepts it.
  void Spoil(const std::string& path) {
    const auto size = std::filesystem::file_size(path);
    folder.root().Write(path.substr(folder.root().path().size()), std::string(size, 'z'));
  }

  DataFolder folder;
  LabelWatchingToolkit toolkit;
  Status status{toolkit};
  Database database{folder.data()};
  Settings settings;
  WorkingSets sets;
};

TEST_F(LoadingPhase, AnEmptyListLogsBothLinesSavesAndFillsTheGauge) {
  database.AddToDatabase("/tail.jpg", test::SampleRecord(1));  // the final save sorts it in
  LoadFiles(status, sets, database, settings);
  EXPECT_EQ(status.log_text(), "T: Loading Files Started\r\nT: Loading Files Completed\r\n");
  EXPECT_EQ(toolkit.gauges[Control::Gauge2].progress, 100);
  EXPECT_EQ(toolkit.gauges[Control::Gauge2].maximum, 100);
  EXPECT_EQ(folder.Read(kNamesFileName), "/tail.jpg\r\n");
}

TEST_F(LoadingPhase, FilesThatCannotBeFingerprintedLeaveTheRunSilently) {
  AddFile("bad.bmp", "BM not really");
  const std::string good = AddFile("good.bmp", BmpBytes(10, 10, 200));
  AddFile("thin.bmp", BmpBytes(9, 200, 200));
  std::string first_label;
  std::string first_caption;
  toolkit.on_process_messages = [&] {
    if (first_label.empty()) first_label = toolkit.Text(Control::Label9);
    if (first_caption.empty()) first_caption = toolkit.caption;
  };
  LoadFiles(status, sets, database, settings);

  // The first file refreshes at once; done counts the failed files too.
  EXPECT_EQ(first_label, "1 of 3 Loading...  " + folder.root().path() + "pics/bad.bmp");
  EXPECT_EQ(first_caption, "33% Loading - Duovex");
  ASSERT_EQ(sets.files.size(), 1u);
  EXPECT_EQ(sets.files[0].path, good);
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  const FingerprintRecord& record = *sets.fingerprints[0];
  EXPECT_EQ(record.Width, 10);
  EXPECT_EQ(record.Height, 10);
  EXPECT_EQ(record.FileSize, static_cast<std::int32_t>(std::filesystem::file_size(good)));
  EXPECT_EQ(database.index(), (std::vector<TDBasePair>{{good, 0}}));
  EXPECT_EQ(database.records()[0], sets.fingerprints[0]);
  EXPECT_EQ(status.log_text(), "T: Loading Files Started\r\nT: Loading Files Completed\r\n");
  EXPECT_TRUE(toolkit.errors.empty());
  EXPECT_EQ(folder.Read(kNamesFileName), good + "\r\n");
}

TEST_F(LoadingPhase, AnUnchangedFileCutWithBordersIsReusedWithoutDecoding) {
  settings.CutFields = true;
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({path});
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  const RecordPtr stored = sets.fingerprints[0];
  EXPECT_EQ(stored->CropState, kCropStateDone);

  Spoil(path);  // a decode would now fail and drop the file
  Run({path});
  ASSERT_EQ(sets.fingerprints.size(), 1u);
  EXPECT_EQ(sets.fingerprints[0], stored);
  EXPECT_EQ(database.index().size(), 1u);
}

TEST_F(LoadingPhase, WithoutCuttingAKnownFileIsFingerprintedAgainInPlace) {
  const std::string other = Write("0.bmp", BmpBytes(10, 10, 10));
  const std::string path = Write("a.bmp", BmpBytes(12, 12, 90));
  Run({other, path});
  const RecordPtr first = database.RecordOf(database.FindInDatabase(path));
  const int slot = database.index()[database.FindInDatabase(path)].RecordIndex;

  Write("a.bmp", BmpBytes(12, 12, 250));  // same size, other content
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
  toolkit.on_set_text = [&](Control control, const std::string& text) {
    if (control == Control::Label9 && text == "AutoSaving DataBase...") {
      entries_at_saves.push_back(database.index().size());
    }
  };
  LoadFiles(status, sets, database, settings);
  EXPECT_EQ(entries_at_saves, GetParam().entries_at_saves);
  EXPECT_EQ(sets.files.size(), 1200u);
  EXPECT_EQ(database.last_sorted(), 1199);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadingPhaseAutoSave,
    ::testing::Values(
        AutoSaveCase{.name = "Allowed", .allow_auto_saving = true,
                     .entries_at_saves = {499, 998, 1200}},
        AutoSaveCase{.name = "SwitchedOff", .allow_auto_saving = false,
                     .entries_at_saves = {1200}}),
    [](const ::testing::TestParamInfo<AutoSaveCase>& info) { return info.param.name; });

TEST_F(LoadingPhase, AStopAfterTheFirstFileSavesItAndPassesThrough) {
  const std::string a = AddFile("a.bmp", BmpBytes(10, 10, 1));
  AddFile("b.bmp", BmpBytes(10, 10, 2));
  AddFile("c.bmp", BmpBytes(10, 10, 3));
  // The first refresh comes before the first file, as a Stop click during it would.
  toolkit.on_process_messages = [&] { status.RequestCancel(); };
  EXPECT_THROW(LoadFiles(status, sets, database, settings), Cancelled);
  EXPECT_EQ(sets.fingerprints.size(), 1u);
  EXPECT_EQ(folder.Read(kIndexFileName), test::Le32(0) + test::Le32(0));
  EXPECT_EQ(folder.Read(kNamesFileName), a + "\r\n");
  EXPECT_EQ(status.log_text(), "T: Loading Files Started\r\n");
}

}  // namespace
}  // namespace duovex
