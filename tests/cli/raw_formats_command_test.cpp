// End to end: camera RAW files through duovex-cli with --raw-formats. A DNG with its camera JPEG
// beside it is one shot; the same picture exported smaller elsewhere is a similar pair; damaged
// RAW files are refused one by one while the scan goes on, and LibRaw says nothing itself. A
// camera JPEG renamed and moved is still one shot with its RAW by the camera and time both state.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/pair_names.h"
#include "tests/cli/test_images.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/fixtures/raw_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so each one gets its own tree and can
// change or erase files without touching another's. The tree holds one picture as RAW, camera JPEG
// and small export, one unrelated JPEG, and three files with a RAW name that cannot be read.
class RawFormatsCommandTest : public ::testing::Test {
 protected:
  RawFormatsCommandTest()
      : home(folder.MakeFolder("home")),
        shots(folder.MakeFolder("shots")),
        exports(folder.MakeFolder("exports")) {
    // Seed 7 is used again below at 600 x 400, which makes holiday.jpg the same picture at half
    // the size. forest.jpg has seed 3 and so must pair with nothing; the pair counts in the tests
    // rely on that.
    const RgbImage shot = Picture(7, 1200, 800);
    // The DNG and the JPEG come from the same pixels and share folder and stem; the tests with
    // their own folders keep or break this link on purpose.
    folder.Write("shots/IMG_0001.dng", MakeDngWithPreview(BitmapOf(shot)));
    WriteJpeg(shots + "/IMG_0001.jpg", shot, 90);
    WriteJpeg(exports + "/holiday.jpg", Picture(7, 600, 400), 85);
    WriteJpeg(shots + "/forest.jpg", Picture(3, 320, 240), 90);

    // No preview is given here, so there is no embedded JPEG to fall back on once the file is cut.
    const std::string bare = MakeDng({.picture = BitmapOf(Picture(9, 64, 48))});
    // Keeps the first three fifths of the bytes: a file of 1000 bytes would end after 600.
    // Multiplying before dividing keeps the fraction from becoming zero in integer arithmetic.
    folder.Write("shots/cut.dng", bare.substr(0, bare.size() * 3 / 5));
    // The data is that of a 64 x 48 picture while the stated size is 60000 x 60000, or 3.6 billion
    // pixels, so the refusal has to come from the stated size and not from the length of the file.
    folder.Write("shots/huge.dng", MakeDng({.picture = BitmapOf(Picture(9, 64, 48)),
                                            .stated_width = 60000,
                                            .stated_height = 60000}));
    // Only the extension says RAW. The content is one repeated letter, which tests a file that is
    // picked by name and then fails on its bytes.
    folder.Write("shots/unknown.nef", std::string(4000, 'x'));
  }

  // Leaves --raw-formats to the caller, because one test needs the same scan without it. Both
  // folders are passed as --new, so pairs across shots and exports are found as well as those
  // inside one folder.
  CliResult Scan(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"scan", "--home", home, "--new", shots, "--new", exports};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }

  std::map<std::string, JsonValue> Pairs(const CliResult& result) const {
    return PairsByName(result.out);
  }

  // Must stay the first member: the constructor fills the three paths by calling it, and members
  // are initialised in the order they are declared.
  TempFolder folder;
  std::string home;
  std::string shots;
  std::string exports;
};

TEST_F(RawFormatsCommandTest, OneShotASimilarExportAndTheDamagedRefused) {
  const CliResult result = Scan({"--raw-formats", "--format", "json", "--log", "--quiet"});
  // Three unreadable files in the tree do not make the scan fail, unlike the fingerprint command
  // further down, which returns 1 for them.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::map<std::string, JsonValue> pairs = Pairs(result);
  struct Case {
    std::string pair;
    std::string verdict;
  };
  const Case cases[] = {
      {.pair = "IMG_0001.dng and IMG_0001.jpg", .verdict = "same-shot"},
      {.pair = "IMG_0001.dng and holiday.jpg", .verdict = "similar"},
      {.pair = "IMG_0001.jpg and holiday.jpg", .verdict = "similar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    const auto found = pairs.find(c.pair);
    // An ASSERT leaves the test at once, so the iterator is not read on the next line when the
    // pair is absent.
    ASSERT_NE(found, pairs.end()) << result.out;
    EXPECT_EQ(found->second["verdict"].String(), c.verdict);
  }
  // Three files of one picture give 3 * 2 / 2 = 3 pairs. A larger count would mean that forest.jpg
  // or a damaged file was paired too.
  EXPECT_EQ(pairs.size(), 3u) << result.out;
  // The damaged files are dropped from the run, quietly: the library prints nothing itself.
  EXPECT_EQ(result.out.find("cut.dng"), std::string::npos);
  EXPECT_EQ(result.err.find("LibRaw"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("data error"), std::string::npos) << result.err;

  // Asked one by one, each says what is wrong with it, and the good one between them is read.
  struct Refusal {
    std::string name;
    std::string cause;  // empty: read
  };
  const Refusal refusals[] = {
      {.name = "cut.dng", .cause = "cut short"},
      {.name = "IMG_0001.dng", .cause = ""},
      {.name = "huge.dng", .cause = "too large"},
      {.name = "unknown.nef", .cause = "not a RAW picture"},
  };
  std::vector<std::string> args = {"fingerprint", "--raw-formats"};
  for (const Refusal& r : refusals) args.push_back(shots + "/" + r.name);
  const CliResult fingerprints = RunCli(args);
  // The code is 1 although IMG_0001.dng is read. The causes arrive as JSON on standard output,
  // which is why standard error is expected to be empty.
  EXPECT_EQ(fingerprints.exit_code, 1);
  EXPECT_EQ(fingerprints.err, "");
  std::istringstream lines(fingerprints.out);
  // Output is matched to input by position: one line per file, in the order of the arguments. A
  // missing line stops the test before an empty string reaches the JSON parser.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << fingerprints.out;
    const JsonValue json = ParseJson(line);
    EXPECT_EQ(json["path"].String(), shots + "/" + r.name);
    // The readable file needs its own branch, since searching for an empty cause would succeed at
    // position 0 in whatever text came back.
    if (r.cause.empty()) {
      EXPECT_EQ(json["source"].String(), "embedded preview");
    } else {
      EXPECT_NE(json["error"].String().find(r.cause), std::string::npos) << line;
    }
  }
}

// Runs on the same tree, where only the JPEG files are left to compare: IMG_0001.jpg and
// holiday.jpg pair up, forest.jpg stays alone, and the DNG files are not even mentioned on
// standard error.
TEST_F(RawFormatsCommandTest, WithoutTheOptionRawFilesAreNotCollected) {
  const CliResult result = Scan({"--format", "json"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::map<std::string, JsonValue> pairs = Pairs(result);
  EXPECT_EQ(pairs.size(), 1u) << result.out;
  EXPECT_EQ(pairs.count("IMG_0001.jpg and holiday.jpg"), 1u) << result.out;
  EXPECT_EQ(result.err.find(".dng"), std::string::npos) << result.err;
}

// The same two files are scanned twice with auto delete. By default a same-shot pair loses
// nothing; with --raw-jpeg-duplicates it is treated like other duplicates and one side may go.
TEST_F(RawFormatsCommandTest, AutoDeleteKeepsTheRawAndItsJpegUnlessAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    bool both_stay;
  };
  const Case cases[] = {
      {.name = "kept", .flags = {}, .both_stay = true},
      {.name = "as duplicates", .flags = {"--raw-jpeg-duplicates"}, .both_stay = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the two files of the shot, so the pair between them is the only one.
    TempFolder own;
    const std::string pictures = own.MakeFolder("pictures");
    const RgbImage shot = Picture(7, 1200, 800);
    own.Write("pictures/IMG_0002.dng", MakeDngWithPreview(BitmapOf(shot)));
    WriteJpeg(pictures + "/IMG_0002.jpg", shot, 90);
    std::vector<std::string> args = {"scan",          "--home", own.MakeFolder("home"),
                                     "--new",         pictures, "--raw-formats",
                                     "--auto-delete", "--yes",  "--erase"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const CliResult result = RunCli(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // True only if neither file was deleted. Which of the two goes is left open here.
    const bool both =
        fs::exists(pictures + "/IMG_0002.dng") && fs::exists(pictures + "/IMG_0002.jpg");
    EXPECT_EQ(both, c.both_stay) << result.out << result.err;
  }
}

// File names and folders differ between the RAW and the JPEG, so nothing but the stamps can join
// them. Each case is listed first and then auto deleted, to show that the verdict decides what is
// kept.
TEST_F(RawFormatsCommandTest, ARenamedCameraJpegIsOneShotByItsCameraAndTime) {
  // The RAW names its camera as LibRaw tidies it; the JPEG as the camera wrote it.
  const CameraStamp raw_stamp = {
      .make = "NIKON CORPORATION", .model = "NIKON D850", .date_time = "2024:06:01 10:20:30"};
  struct Case {
    const char* name;
    CameraStamp jpeg_stamp;
    std::string verdict;
    bool both_stay;  // after auto delete
  };
  // The second case drops the brand from the model and changes the letter case, and still counts
  // as the same camera. The last two change one thing each, 10:20:31 for 10:20:30 and D750 for
  // D850, and either is enough to fall back to similar.
  const Case cases[] = {
      {.name = "same camera and second",
       .jpeg_stamp = raw_stamp,
       .verdict = "same-shot",
       .both_stay = true},
      {.name = "model written otherwise",
       .jpeg_stamp = {.make = "Nikon", .model = "d850", .date_time = raw_stamp.date_time},
       .verdict = "same-shot",
       .both_stay = true},
      {.name = "a second later",
       .jpeg_stamp = {.make = raw_stamp.make,
                      .model = raw_stamp.model,
                      .date_time = "2024:06:01 10:20:31"},
       .verdict = "similar",
       .both_stay = false},
      {.name = "another camera",
       .jpeg_stamp = {.make = raw_stamp.make,
                      .model = "NIKON D750",
                      .date_time = raw_stamp.date_time},
       .verdict = "similar",
       .both_stay = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder own;
    const std::string card = own.MakeFolder("card");
    const std::string album = own.MakeFolder("album");
    // One bitmap feeds the RAW data, its preview and the JPEG, so the picture is the same in each
    // case and only the stamps can change the verdict.
    const Bitmap shot = BitmapOf(Picture(7, 1200, 800));
    own.Write("card/DSC_0042.dng", MakeDng({.picture = shot,
                                            .preview = EncodeJpeg(shot, {.quality = 95}),
                                            .preview_width = shot.Width(),
                                            .preview_height = shot.Height(),
                                            .make = raw_stamp.make,
                                            .model = raw_stamp.model,
                                            .date_time = raw_stamp.date_time}));
    own.Write("album/beach.jpg", WithExif(EncodeJpeg(shot, {.quality = 90}), c.jpeg_stamp));
    const std::string home = own.MakeFolder("home");
    // The listing has to come before the auto delete run, which may remove one of the files. Both
    // runs see the same two folders.
    const CliResult listed = RunCli({"scan", "--home", home, "--new", card, "--new", album,
                                     "--raw-formats", "--format", "json", "--quiet"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    const std::map<std::string, JsonValue> pairs = PairsByName(listed.out);
    // Exactly one pair is required before begin() is read; on an empty map that would be
    // undefined.
    ASSERT_EQ(pairs.size(), 1u) << listed.out;
    EXPECT_EQ(pairs.begin()->second["verdict"].String(), c.verdict) << listed.out;

    // A second home folder keeps whatever the first run may have left in its own from affecting
    // this one.
    const CliResult deleted =
        RunCli({"scan", "--home", own.MakeFolder("home2"), "--new", card, "--new", album,
                "--raw-formats", "--auto-delete", "--yes", "--erase"});
    ASSERT_EQ(deleted.exit_code, 0) << deleted.err;
    const bool both = fs::exists(card + "/DSC_0042.dng") && fs::exists(album + "/beach.jpg");
    EXPECT_EQ(both, c.both_stay) << deleted.out << deleted.err;
  }
}

TEST_F(RawFormatsCommandTest, FingerprintSaysWhichPictureOfTheRawItTook) {
  // The preview here is 320 x 240, against 1200 x 800 in IMG_0001.dng. It is passed over, and the
  // fingerprint comes from developing the RAW data instead.
  folder.Write("shots/small-preview.dng",
               MakeDng({.picture = BitmapOf(Picture(9, 64, 48)),
                        .preview = EncodeJpeg(BitmapOf(Picture(9, 320, 240))),
                        .preview_width = 320,
                        .preview_height = 240}));
  struct Case {
    std::string file;
    std::string source;
  };
  const Case cases[] = {
      {.file = "IMG_0001.dng", .source = "embedded preview"},
      {.file = "small-preview.dng", .source = "half-size development"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string first;
    for (int run = 0; run < 2; ++run) {
      const CliResult result = RunCli({"fingerprint", "--raw-formats", shots + "/" + c.file});
      ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
      const JsonValue line = ParseJson(result.out);
      EXPECT_EQ(line["source"].String(), c.source);
      // The first run is compared with itself; the check that counts is the second run, whose
      // whole output must be equal byte for byte.
      if (run == 0) first = result.out;
      EXPECT_EQ(result.out, first);  // the same file, the same fingerprint
    }
  }
  // Naming a good DNG directly does not get round the missing option: it is refused, with the
  // message on standard output.
  const CliResult without = RunCli({"fingerprint", shots + "/IMG_0001.dng"});
  EXPECT_EQ(without.exit_code, 1);
  EXPECT_NE(without.out.find("Not an image file"), std::string::npos) << without.out;
}

}  // namespace
}  // namespace duovex::test
