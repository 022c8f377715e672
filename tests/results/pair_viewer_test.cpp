#include "results/pair_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/error.h"
#include "core/tolerance.h"
#include "results/preview_geometry.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_toolkit.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

using Call = RecordingToolkit::PreviewCall;

TEST(PreviewRect, FitsCentresAndNeverEnlarges) {
  struct Case {
    int width, height;
    Rect expected;
  };
  const Case cases[] = {
      {.width = 100, .height = 50, .expected = {118, 47, 218, 97}},    // drawn at its own size
      {.width = 1000, .height = 1000, .expected = {96, 0, 241, 145}},  // s = 0.145
      {.width = 674, .height = 145, .expected = {0, 36, 337, 108}},    // Round(72.5) = 72
      {.width = 337, .height = 145, .expected = {0, 0, 337, 145}},
      {.width = 1, .height = 1, .expected = {168, 72, 169, 73}},
      {.width = 100000, .height = 1, .expected = {0, 72, 337, 72}},  // height rounds to 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreviewRect(c.width, c.height, kPreviewBoxWidth, kPreviewBoxHeight), c.expected)
        << c.width << "x" << c.height;
  }
}

FingerprintRecord CutRecord(float left, float top, float right, float bottom) {
  FingerprintRecord record = test::MakeRecord(50, 100, 1000);
  record.CropLeft = left;
  record.CropTop = top;
  record.CropRight = right;
  record.CropBottom = bottom;
  record.CropState = kCropStateDone;
  return record;
}

TEST(CropFrame, FollowsTheKeptFractionsOfTheDrawnPicture) {
  const Rect drawn{118, 47, 218, 97};
  EXPECT_EQ(CropFrame(drawn, CutRecord(0, 0, 1, 1)), drawn);  // no cut: the picture's edge
  EXPECT_EQ(CropFrame(drawn, CutRecord(0.25f, 0.1f, 0.75f, 0.9f)), (Rect{143, 52, 193, 92}));
  // 0.125 x 100 = 12.5 rounds to 12, 0.625 x 100 = 62.5 to 62.
  EXPECT_EQ(CropFrame(drawn, CutRecord(0.125f, 0, 0.625f, 1)), (Rect{130, 47, 180, 97}));
}

TEST(CropFrame, NoFrameWithoutUsableCropValues) {
  const Rect drawn{118, 47, 218, 97};
  FingerprintRecord uncut = CutRecord(0, 0, 1, 1);
  uncut.CropState = 0;
  EXPECT_FALSE(CropFrame(drawn, uncut));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const FingerprintRecord& damaged :
       {CutRecord(nan, 0, 1, 1), CutRecord(-0.5f, 0, 1, 1), CutRecord(0, 0, 2, 1),
        CutRecord(0.6f, 0, 0.4f, 1), CutRecord(0, 0, 1, std::numeric_limits<float>::infinity())}) {
    EXPECT_FALSE(CropFrame(drawn, damaged));
  }
}

TEST(CropFrameColour, BlackFrom384) {
  FingerprintRecord record;
  record.MeanBlue = 128;
  record.MeanGreen = 128;
  record.MeanRed = 127;
  EXPECT_EQ(CropFrameColour(record), FrameColour::kWhite);  // 383
  record.MeanRed = 128;
  EXPECT_EQ(CropFrameColour(record), FrameColour::kBlack);  // 384
  record.MeanBlue = record.MeanGreen = record.MeanRed = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(CropFrameColour(record), FrameColour::kBlack);  // no overflow
}

struct Viewer {
  test::TempFolder folder;
  RecordingToolkit toolkit;
  Settings settings;

  std::vector<Call> CallsFor(Control image) const {
    std::vector<Call> calls;
    for (const Call& call : toolkit.previews) {
      if (call.image == image) calls.push_back(call);
    }
    return calls;
  }
};

TEST(ShowPair, NegativeIndexClearsBothPanels) {
  Viewer v;
  v.toolkit.texts[Control::Label17] = "old";
  v.toolkit.hints[Control::Label23] = "old";
  ShowPair(v.toolkit, WorkingSets{}, v.settings, -1);
  EXPECT_EQ(v.toolkit.Text(Control::GroupBox5), "Best File: File1");
  EXPECT_EQ(v.toolkit.Text(Control::GroupBox6), "File2");
  for (Control label : {Control::Label17, Control::Label18, Control::Label19, Control::Label23,
                        Control::Label24, Control::Label25}) {
    EXPECT_EQ(v.toolkit.Text(label), "") << ControlName(label);
  }
  EXPECT_EQ(v.toolkit.hints[Control::Label17], "");
  EXPECT_EQ(v.toolkit.hints[Control::Label23], "");
  ASSERT_EQ(v.toolkit.previews.size(), 2u);
  EXPECT_EQ(v.toolkit.previews[0].image, Control::Image1);
  EXPECT_EQ(v.toolkit.previews[0].kind, Call::kClear);
  EXPECT_EQ(v.toolkit.previews[1].image, Control::Image2);
  EXPECT_EQ(v.toolkit.previews[1].kind, Call::kClear);
}

// The line under the panels says what tolerant matching allowed for; without the option it is
// never touched, so the default window shows what it always showed.
// The line names what a tolerant pair was matched across and is empty for every other pair,
// whatever the option says now: a pair found with it, shown after it was switched off, must
// not leave its line to the next pair.
TEST(ShowPair, TheToleranceLineFollowsEveryPair) {
  Viewer v;
  WorkingSets sets = test::MakeSets(
      {{.path = v.folder.path() + "a.jpg", .record = test::MakeRecord(480, 640, 1000)},
       {.path = v.folder.path() + "b.jpg", .record = test::MakeRecord(640, 480, 1000)}},
      {{0, 1}, {1, 0}});
  sets.pairs[1].tolerance = kToleranceRotation | kToleranceBrightness;
  ShowPair(v.toolkit, sets, v.settings, 0);
  EXPECT_EQ(v.toolkit.Text(Control::ToleranceLabel), "");
  ShowPair(v.toolkit, sets, v.settings, 1);
  EXPECT_EQ(v.toolkit.Text(Control::ToleranceLabel), "Matched across: brightness, rotation");
  ShowPair(v.toolkit, sets, v.settings, 0);
  EXPECT_EQ(v.toolkit.Text(Control::ToleranceLabel), "");
  ShowPair(v.toolkit, WorkingSets{}, v.settings, -1);
  EXPECT_EQ(v.toolkit.Text(Control::ToleranceLabel), "");

  v.settings.TolerantMatching = true;
  ShowPair(v.toolkit, sets, v.settings, 1);
  EXPECT_EQ(v.toolkit.Text(Control::ToleranceLabel), "Matched across: brightness, rotation");
  ShowPair(v.toolkit, sets, v.settings, 0);
  EXPECT_EQ(v.toolkit.Text(Control::ToleranceLabel), "");
  ShowPair(v.toolkit, sets, v.settings, 1);
  ShowPair(v.toolkit, WorkingSets{}, v.settings, -1);
  EXPECT_EQ(v.toolkit.Text(Control::ToleranceLabel), "");
}

TEST(ShowPair, MissingFilesKeepTheirLabelsAndShowNoPreview) {
  Viewer v;
  const WorkingSets sets = test::MakeSets(
      {{.path = v.folder.path() + "gone.jpg", .record = test::MakeRecord(480, 640, 1572864)},
       {.path = v.folder.path() + "notes.txt", .record = test::MakeRecord(20, 30, 1023)}},
      {{1, 0}});
  v.folder.Write("notes.txt", "not a picture");
  ShowPair(v.toolkit, sets, v.settings, 0);

  EXPECT_EQ(v.toolkit.Text(Control::GroupBox5), "Best File: notes.txt");
  EXPECT_EQ(v.toolkit.Text(Control::Label17), v.folder.path() + "notes.txt");
  EXPECT_EQ(v.toolkit.hints[Control::Label17], v.folder.path() + "notes.txt");
  EXPECT_EQ(v.toolkit.Text(Control::Label18), "1023 bytes");
  EXPECT_EQ(v.toolkit.Text(Control::Label19), "30x20");
  EXPECT_EQ(v.toolkit.Text(Control::GroupBox6), "gone.jpg");
  EXPECT_EQ(v.toolkit.Text(Control::Label24), "1,5 MB (1572864 bytes)");
  EXPECT_EQ(v.toolkit.Text(Control::Label25), "640x480");

  // The first panel is finished before the second begins.
  ASSERT_EQ(v.toolkit.previews.size(), 4u);
  const Control images[] = {Control::Image1, Control::Image1, Control::Image2, Control::Image2};
  const Call::Kind kinds[] = {Call::kClear, Call::kUnavailable, Call::kClear, Call::kUnavailable};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v.toolkit.previews[i].image, images[i]) << i;
    EXPECT_EQ(v.toolkit.previews[i].kind, kinds[i]) << i;
  }
}

TEST(ShowPair, DrawsThePictureAndTheFrameOnlyForCutRecords) {
  struct Case {
    const char* name;
    bool cut_fields;
    std::uint8_t crop_state;
    bool frame;
  };
  const Case cases[] = {
      {.name = "cutting on, record cut", .cut_fields = true, .crop_state = 50, .frame = true},
      {.name = "cutting on, record not cut", .cut_fields = true, .crop_state = 0, .frame = false},
      {.name = "cutting off", .cut_fields = false, .crop_state = 50, .frame = false},
  };
  for (const Case& c : cases) {
    Viewer v;
    v.settings.CutFields = c.cut_fields;
    const std::string picture = v.folder.Write("wide.bmp", test::Bmp24(100, 50, 250, 250, 250));
    FingerprintRecord bright = CutRecord(0, 0, 1, 1);
    bright.CropState = c.crop_state;
    bright.MeanBlue = bright.MeanGreen = bright.MeanRed = 250;
    const WorkingSets sets = test::MakeSets(
        {{.path = picture, .record = bright}, {.path = picture + ".missing", .record = bright}},
        {{0, 1}});
    ShowPair(v.toolkit, sets, v.settings, 0);

    const std::vector<Call> first = v.CallsFor(Control::Image1);
    ASSERT_EQ(first.size(), c.frame ? 3u : 2u) << c.name;
    EXPECT_EQ(first[0].kind, Call::kClear) << c.name;
    EXPECT_EQ(first[1].kind, Call::kDraw) << c.name;
    EXPECT_EQ(first[1].rect, (Rect{118, 47, 218, 97})) << c.name;
    EXPECT_EQ(first[1].bitmap_width, 100) << c.name;
    EXPECT_EQ(first[1].bitmap_height, 50) << c.name;
    if (c.frame) {
      EXPECT_EQ(first[2].kind, Call::kFrame) << c.name;
      EXPECT_EQ(first[2].rect, (Rect{118, 47, 218, 97})) << c.name;
      EXPECT_EQ(first[2].colour, FrameColour::kBlack) << c.name;
    }
  }
}

TEST(ShowPair, LargeJpegIsDecodedSmallerButLandsInTheSameRectangle) {
  Viewer v;
  // Full size: s = min(337 / 3000, 145 / 1000), drawn 337 x 112 at (0, 16). Decoded at a
  // quarter (750 x 250) the fitted rectangle is the same.
  const std::string picture = v.folder.Write("wide.jpg", test::EncodeJpeg(Bitmap(3000, 1000)));
  const WorkingSets sets =
      test::MakeSets({{.path = picture, .record = test::MakeRecord(1000, 3000, 5000)},
                      {.path = picture + ".missing", .record = test::MakeRecord(1000, 3000, 5000)}},
                     {{0, 1}});
  ShowPair(v.toolkit, sets, v.settings, 0);
  const std::vector<Call> first = v.CallsFor(Control::Image1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].kind, Call::kDraw);
  EXPECT_EQ(first[1].rect, (Rect{0, 16, 337, 128}));
  EXPECT_EQ(first[1].bitmap_width, 750);
  EXPECT_EQ(first[1].bitmap_height, 250);
}

TEST(ShowPair, ReducedDecodeKeepsTheFullSizeGeometry) {
  Viewer v;
  // 674 x 311 fits as 314 x 145 at (11, 0). Decoded at half scale the bitmap is 337 x 156
  // (the decoder rounds up), whose own fit would be 313 x 145 at (12, 0).
  const std::string picture = v.folder.Write("half.jpg", test::EncodeJpeg(Bitmap(674, 311)));
  const WorkingSets sets =
      test::MakeSets({{.path = picture, .record = test::MakeRecord(311, 674, 5000)},
                      {.path = picture + ".missing", .record = test::MakeRecord(311, 674, 5000)}},
                     {{0, 1}});
  ShowPair(v.toolkit, sets, v.settings, 0);
  const std::vector<Call> first = v.CallsFor(Control::Image1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].bitmap_width, 337);
  EXPECT_EQ(first[1].bitmap_height, 156);
  EXPECT_EQ(first[1].rect, (Rect{11, 0, 325, 145}));
}

// With the extra formats on, their files are previewed like the others (at full size: their
// libraries have no reduced decode of the picture itself); with the option off they are
// files the loader does not handle.
TEST(ShowPair, ExtraFormatsArePreviewedOnlyWithTheOption) {
  for (const bool extra_formats : {false, true}) {
    Viewer v;
    v.settings.ExtraFormats = extra_formats;
    const Bitmap picture(100, 50);
    const std::string png = v.folder.Write("wide.png", test::PngOf(picture));
    const std::string tiff = v.folder.Write("wide.tiff", test::TiffOf(picture));
    const WorkingSets sets =
        test::MakeSets({{.path = png, .record = test::MakeRecord(50, 100, 500)},
                        {.path = tiff, .record = test::MakeRecord(50, 100, 500)}},
                       {{0, 1}});
    ShowPair(v.toolkit, sets, v.settings, 0);
    for (Control image : {Control::Image1, Control::Image2}) {
      const std::vector<Call> calls = v.CallsFor(image);
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[1].kind, extra_formats ? Call::kDraw : Call::kUnavailable);
      if (extra_formats) {
        EXPECT_EQ(calls[1].rect, (Rect{118, 47, 218, 97}));
      }
    }
  }
}

TEST(ShowPair, IndexOutsideThePairListIsAnError) {
  Viewer v;
  const WorkingSets sets =
      test::MakeSets({{.path = "/p/a.jpg", .record = test::MakeRecord(10, 10, 5)}}, {{0, 3}});
  EXPECT_THROW(ShowPair(v.toolkit, sets, v.settings, 1), Error);
  EXPECT_THROW(ShowPair(v.toolkit, sets, v.settings, 0), Error);  // file 3 does not exist
}

TEST(OpenPairFile, OpensAnExistingFileOfTheSelectedPair) {
  Viewer v;
  const std::string first = v.folder.Write("pics/first.jpg", "x");
  const std::string second = v.folder.Write("pics/second.jpg", "x");
  WorkingSets sets = test::MakeSets(
      {{.path = first, .record = test::MakeRecord(10, 10, 1)},
       {.path = second, .record = test::MakeRecord(10, 10, 1)},
       {.path = v.folder.path() + "gone.jpg", .record = test::MakeRecord(10, 10, 1)}},
      {{0, 1}, {2, 0}});
  OpenPairFile(v.toolkit, sets, 1);  // no selection
  EXPECT_TRUE(v.toolkit.shell_opens.empty());

  sets.rows.Add("first.jpg and second.jpg");
  sets.rows.Add("gone.jpg and first.jpg");
  sets.rows.Select(0);
  OpenPairFile(v.toolkit, sets, 2);
  sets.rows.Select(1);
  OpenPairFile(v.toolkit, sets, 1);  // the file no longer exists
  const std::vector<std::pair<std::string, std::string>> expected = {
      {second, v.folder.path() + "pics/"}};
  EXPECT_EQ(v.toolkit.shell_opens, expected);
}

}  // namespace
}  // namespace duovex
