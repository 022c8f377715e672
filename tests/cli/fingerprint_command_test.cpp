// End to end: duovex-cli fingerprint prints exactly the engine's records.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/bitmap.h"
#include "db/database.h"
#include "image/fingerprint.h"
#include "image/image_loader.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_tree.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/test_images.h"

namespace duovex::test {
namespace {

// Reads the output as one JSON value per line. A closing newline adds no entry, so "a\nb\n" gives
// two values, while a blank line reaches ParseJson as empty text and makes it throw. The size
// checks in the tests therefore count exactly one object per file.
std::vector<JsonValue> JsonLines(const std::string& text) {
  std::vector<JsonValue> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) values.push_back(ParseJson(line));
  return values;
}

// Computes the expected numbers in the test process itself, with the same cut_fields choice as the
// command run it is compared with. A failed fingerprint is reported with its path, but the record
// is still returned.
FingerprintRecord EngineRecord(const std::string& path, bool cut_fields) {
  Bitmap bitmap;
  LoadImageAsBitmap(path, bitmap);
  FingerprintRecord record;
  EXPECT_TRUE(ComputeFingerprint(bitmap, cut_fields, record)) << path;
  // ComputeFingerprint is handed only the pixels, so the size on disk has to be filled in here.
  record.FileSize = static_cast<std::int32_t>(std::filesystem::file_size(path));
  return record;
}

// The auto parameter makes this a template, so one set of checks serves both the engine's
// FingerprintRecord and the CompactRecord read from the database.
void ExpectSameRecord(const JsonValue& printed, const auto& record, bool cut_fields) {
  const std::string path = printed["path"].String();
  EXPECT_EQ(printed["Height"].Integer(), record.Height) << path;
  EXPECT_EQ(printed["Width"].Integer(), record.Width) << path;
  EXPECT_EQ(printed["FileSize"].Integer(), record.FileSize) << path;
  EXPECT_EQ(printed["MeanBlue"].Integer(), record.MeanBlue) << path;
  EXPECT_EQ(printed["MeanGreen"].Integer(), record.MeanGreen) << path;
  EXPECT_EQ(printed["MeanRed"].Integer(), record.MeanRed) << path;
  const JsonArray& cells = printed["Cells"].Array();
  // The loop below indexes record.Cells by the printed count, so the sizes must agree first. A
  // failed ASSERT leaves only this helper; the calling test goes on with its next file.
  ASSERT_EQ(cells.size(), record.Cells.size()) << path;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].Integer(), record.Cells[i]) << path << " cell " << i;
  }
  // The crop keys must be absent, not zero, when cutting is off. Returning early also matters
  // because operator[] throws on a missing key.
  EXPECT_EQ(printed.Has("CropTop"), cut_fields) << path;
  if (!cut_fields) return;
  // Read back as 32-bit floats, the printed crop values are the very same bits.
  EXPECT_EQ(printed["CropTop"].Float(), record.CropTop) << path;
  EXPECT_EQ(printed["CropBottom"].Float(), record.CropBottom) << path;
  EXPECT_EQ(printed["CropLeft"].Float(), record.CropLeft) << path;
  EXPECT_EQ(printed["CropRight"].Float(), record.CropRight) << path;
  EXPECT_EQ(printed["CropState"].Integer(), record.CropState) << path;
}

class FingerprintCommandTest : public ::testing::Test {
 protected:
  FingerprintCommandTest() {
    // The picture inside a black frame, so that border cutting has something to cut.
    const RgbImage inner = Picture(5, 90, 70);
    // Three zero bytes for each pixel make a black 130 by 100 picture. The 90 by 70 picture goes
    // in at column 17, row 13, which leaves borders of 17 left, 23 right, 13 above and 17 below.
    RgbImage framed{130, 100, std::vector<std::uint8_t>(130 * 100 * 3, 0)};
    for (int y = 0; y < inner.height; ++y) {
      for (int x = 0; x < inner.width * 3; ++x) {
        // x counts bytes, not pixels, so it is added after the multiplication by 3. The first byte
        // lands at (13 * 130 + 17) * 3 = 5121.
        framed.rgb[(std::size_t(y + 13) * framed.width + 17) * 3 + x] =
            inner.rgb[std::size_t(y) * inner.width * 3 + x];
      }
    }
    tree.folder.Write("pictures/framed.bmp", BmpBytes(framed));
    // The order matters: the output is compared by position, and framed.bmp must stay at index 4
    // for the crop check.
    files = {tree.Path("sunset.jpg"), tree.Path("sunset.bmp"), tree.Path("logo.gif"),
             tree.Path("logo.ico"), tree.Path("framed.bmp")};
  }

  CliTree tree;
  std::vector<std::string> files;
};

TEST_F(FingerprintCommandTest, PrintsTheEnginesNumbers) {
  for (const bool cut_fields : {false, true}) {
    std::vector<std::string> args = {"fingerprint"};
    if (cut_fields) args.push_back("--cut-fields");
    args.insert(args.end(), files.begin(), files.end());
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::vector<JsonValue> printed = JsonLines(result.out);
    ASSERT_EQ(printed.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(printed[i]["path"].String(), files[i]);
      ExpectSameRecord(printed[i], EngineRecord(files[i], cut_fields), cut_fields);
    }
    if (cut_fields) {
      // Index 4 is framed.bmp. Comparing with the engine alone would also pass if both sides left
      // the frame in place.
      EXPECT_NE(printed[4]["CropTop"].Float(), 0.0f) << "the frame was not cut";
    }
  }
}

TEST_F(FingerprintCommandTest, MatchesWhatAScanStoresInTheDatabase) {
  // The scan and the fingerprint command both get --cut-fields, so that the stored crop values can
  // be compared with the printed ones.
  const CliResult scan =
      RunCli({"scan", "--home", tree.home, "--new", tree.pictures, "--cut-fields"});
  ASSERT_EQ(scan.exit_code, 0) << scan.err;
  std::vector<std::string> args = {"fingerprint", "--cut-fields"};
  args.insert(args.end(), files.begin(), files.end());
  const CliResult result = RunCli(args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<JsonValue> printed = JsonLines(result.out);
  ASSERT_EQ(printed.size(), files.size());

  Database database(tree.home + "/Data/");
  database.OpenDatabase();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // FindInDatabase gives a position in the index, not in the records; the entry's RecordIndex
    // leads on to the record. A missing file gives -1, which must not be used as an index.
    const int k = database.FindInDatabase(files[i]);
    ASSERT_GE(k, 0) << files[i];
    const CompactRecord& stored = *database.records()[database.index()[k].RecordIndex];
    ExpectSameRecord(printed[i], stored, true);
  }
}

TEST_F(FingerprintCommandTest, AFileThatFailsGivesAnErrorObjectAndTheRestGoesOn) {
  const std::string broken = tree.folder.Write("pictures/broken.jpg", "not a JPEG at all");
  const std::string tiny = tree.folder.Write("pictures/tiny.bmp", BmpBytes(Picture(6, 5, 5)));
  const std::string missing = tree.Path("missing.gif");
  const std::string text = tree.folder.Write("pictures/notes.txt", "hello");
  const std::vector<std::string> paths = {broken, tree.Path("sunset.jpg"), tiny, missing, text};
  std::vector<std::string> args = {"fingerprint"};
  args.insert(args.end(), paths.begin(), paths.end());
  const CliResult result = RunCli(args);
  // One failed file is enough for exit code 1, even though sunset.jpg succeeds and is printed in
  // full.
  EXPECT_EQ(result.exit_code, 1);
  const std::vector<JsonValue> printed = JsonLines(result.out);
  ASSERT_EQ(printed.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(printed[i]["path"].String(), paths[i]);
    // Only sunset.jpg at index 1 is good. It stands between failing files, so the test shows that
    // a failure before it does not stop the run and that output order follows argument order.
    const bool ok = i == 1;
    EXPECT_EQ(printed[i].Has("error"), !ok) << paths[i];
    EXPECT_EQ(printed[i].Has("Cells"), ok) << paths[i];
    if (!ok) {
      // An error object holds just path and error, with no half-filled fingerprint fields.
      EXPECT_EQ(printed[i].Object().size(), 2u) << paths[i];
      EXPECT_FALSE(printed[i]["error"].String().empty()) << paths[i];
    }
  }
}

}  // namespace
}  // namespace duovex::test
