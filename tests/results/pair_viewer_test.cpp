/*
 * Checks what the viewer shows for a pair, first the placing of the picture and its crop frame as
 * plain geometry, then the two panels of ViewPair, and last which file PairFileToOpen offers. The
 * labels come from the stored record and the preview from the file on disk, so a missing picture
 * loses its preview but keeps its labels. Rectangles are left, top, right, bottom inside a box 337
 * wide and 145 high.
 */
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
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

TEST(PreviewRect, FitsCentresAndNeverEnlarges) {
  struct Case {
    int width, height;
    Rect expected;
  };
  // The scaled size is rounded, with halves going to the even number, and the margin is half of
  // what is left, rounded down. For 100 x 50 the margins are 237 / 2 = 118 and 95 / 2 = 47. For
  // 674 x 145 the scale is 0.5, the height 72.5 becomes 72, and the top is 73 / 2 = 36.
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
  // MakeRecord takes the height before the width, so this picture is 100 wide and 50 high, in
  // agreement with the drawn rectangle {118, 47, 218, 97} used with it.
  FingerprintRecord record = test::MakeRecord(50, 100, 1000);
  record.CropLeft = left;
  record.CropTop = top;
  record.CropRight = right;
  record.CropBottom = bottom;
  // Without this state the crop values do not count, and CropFrame returns no frame.
  record.CropState = kCropStateDone;
  return record;
}

TEST(CropFrame, FollowsTheKeptFractionsOfTheDrawnPicture) {
  const Rect drawn{118, 47, 218, 97};
  EXPECT_EQ(CropFrame(drawn, CutRecord(0, 0, 1, 1)), drawn);  // no cut: the picture's edge
  // Each edge is a fraction of the drawn size, measured from the left or top: 118 + 0.25 x 100 =
  // 143, 47 + 0.1 x 50 = 52, 118 + 0.75 x 100 = 193 and 47 + 0.9 x 50 = 92.
  EXPECT_EQ(CropFrame(drawn, CutRecord(0.25f, 0.1f, 0.75f, 0.9f)), (Rect{143, 52, 193, 92}));
  // 0.125 x 100 = 12.5 rounds to 12, 0.625 x 100 = 62.5 to 62.
  EXPECT_EQ(CropFrame(drawn, CutRecord(0.125f, 0, 0.625f, 1)), (Rect{130, 47, 180, 97}));
}

TEST(CropFrame, NoFrameWithoutUsableCropValues) {
  const Rect drawn{118, 47, 218, 97};
  FingerprintRecord uncut = CutRecord(0, 0, 1, 1);
  // The fractions themselves are usable here, so the state alone has to prevent the frame.
  uncut.CropState = 0;
  EXPECT_FALSE(CropFrame(drawn, uncut));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In turn: not a number, below 0, above 1, left edge beyond the right one, and infinite. A
  // single bad value is enough to drop the whole frame.
  for (const FingerprintRecord& damaged :
       {CutRecord(nan, 0, 1, 1), CutRecord(-0.5f, 0, 1, 1), CutRecord(0, 0, 2, 1),
        CutRecord(0.6f, 0, 0.4f, 1), CutRecord(0, 0, 1, std::numeric_limits<float>::infinity())}) {
    EXPECT_FALSE(CropFrame(drawn, damaged));
  }
}

TEST(CropFrameColour, BlackFrom384) {
  FingerprintRecord record;
  // The three means are added up and the sum decides: 128 + 128 + 127 = 383 is still dark enough
  // for a white frame, and one more turns it black.
  record.MeanBlue = 128;
  record.MeanGreen = 128;
  record.MeanRed = 127;
  EXPECT_EQ(CropFrameColour(record), FrameColour::kWhite);  // 383
  record.MeanRed = 128;
  EXPECT_EQ(CropFrameColour(record), FrameColour::kBlack);  // 384
  // The sum is 3 x 2147483647 = 6442450941, which does not fit into 32 bits.
  record.MeanBlue = record.MeanGreen = record.MeanRed = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(CropFrameColour(record), FrameColour::kBlack);  // no overflow
}

struct Viewer {
  test::TempFolder folder;
  Settings settings;
};

TEST(ViewPair, NegativeIndexClearsBothPanels) {
  Viewer v;
  // The sets are empty, so -1 has to be handled before any pair or file is looked up.
  const PairView view = ViewPair(WorkingSets{}, v.settings, -1);
  EXPECT_EQ(view.first.caption, "Best File: File1");
  EXPECT_EQ(view.second.caption, "File2");
  for (const PanelView* panel : {&view.first, &view.second}) {
    EXPECT_EQ(panel->path, "");  // also the hint
    EXPECT_EQ(panel->size, "");
    EXPECT_EQ(panel->resolution, "");
    // No preview at all differs from a preview that is present but not available, which is what a
    // file that cannot be shown gets.
    EXPECT_FALSE(panel->preview);  // the box is cleared
  }
}

// The line names what a tolerant pair was matched across and is empty for every other pair,
// whatever the option says now: a pair found with it, shown after it was switched off, must
// not leave its line to the next pair.
TEST(ViewPair, TheToleranceLineFollowsEveryPair) {
  Viewer v;
  // Neither file is written to disk; the tolerance line depends on the pair alone.
  WorkingSets sets = test::MakeSets(
      {{.path = v.folder.path() + "a.jpg", .record = test::MakeRecord(480, 640, 1000)},
       {.path = v.folder.path() + "b.jpg", .record = test::MakeRecord(640, 480, 1000)}},
      {{0, 1}, {1, 0}});
  sets.pairs[1].tolerance = kToleranceRotation | kToleranceBrightness;
  EXPECT_EQ(ViewPair(sets, v.settings, 0).tolerance, "");
  // The names have a fixed order, brightness before rotation, however the flags were combined.
  EXPECT_EQ(ViewPair(sets, v.settings, 1).tolerance, "Matched across: brightness, rotation");
  EXPECT_EQ(ViewPair(WorkingSets{}, v.settings, -1).tolerance, "");

  v.settings.TolerantMatching = true;
  // The tolerant pair now comes first, so a line left over from it would show up in the two calls
  // that follow.
  EXPECT_EQ(ViewPair(sets, v.settings, 1).tolerance, "Matched across: brightness, rotation");
  EXPECT_EQ(ViewPair(sets, v.settings, 0).tolerance, "");
  EXPECT_EQ(ViewPair(WorkingSets{}, v.settings, -1).tolerance, "");
}

TEST(ViewPair, MissingFilesKeepTheirLabelsAndShowNoPreview) {
  Viewer v;
  // The pair is {1, 0}, so notes.txt fills the first panel although it is the second file in the
  // list.
  const WorkingSets sets = test::MakeSets(
      {{.path = v.folder.path() + "gone.jpg", .record = test::MakeRecord(480, 640, 1572864)},
       {.path = v.folder.path() + "notes.txt", .record = test::MakeRecord(20, 30, 1023)}},
      {{1, 0}});
  // This file exists but holds 13 bytes of text, while its record says 1023; the size label below
  // follows the record.
  v.folder.Write("notes.txt", "not a picture");
  const PairView view = ViewPair(sets, v.settings, 0);

  EXPECT_EQ(view.first.caption, "Best File: notes.txt");
  EXPECT_EQ(view.first.path, v.folder.path() + "notes.txt");
  EXPECT_EQ(view.first.size, "1023 bytes");
  EXPECT_EQ(view.first.resolution, "30x20");
  EXPECT_EQ(view.second.caption, "gone.jpg");
  EXPECT_EQ(view.second.size, "1,5 MB (1572864 bytes)");
  EXPECT_EQ(view.second.resolution, "640x480");
  for (const PanelView* panel : {&view.first, &view.second}) {
    // The preview is optional and must be there before the next line reads it.
    ASSERT_TRUE(panel->preview);
    EXPECT_FALSE(panel->preview->available);  // "Preview not available"
  }
}

TEST(ViewPair, DrawsThePictureAndTheFrameOnlyForCutRecords) {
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
    // The kept part is the whole picture, so where a frame is expected it coincides with the drawn
    // rectangle.
    FingerprintRecord bright = CutRecord(0, 0, 1, 1);
    bright.CropState = c.crop_state;
    // The means add up to 750, well over 384, which makes the frame black.
    bright.MeanBlue = bright.MeanGreen = bright.MeanRed = 250;
    // Only the first panel is examined. The path of the second does not exist, and that must not
    // disturb the first.
    const WorkingSets sets = test::MakeSets(
        {{.path = picture, .record = bright}, {.path = picture + ".missing", .record = bright}},
        {{0, 1}});
    const PairView view = ViewPair(sets, v.settings, 0);

    ASSERT_TRUE(view.first.preview) << c.name;
    const PreviewPicture& first = *view.first.preview;
    EXPECT_TRUE(first.available) << c.name;
    EXPECT_EQ(first.drawn, (Rect{118, 47, 218, 97})) << c.name;
    // The bitmap keeps its own size; drawn only says where in the box it goes.
    EXPECT_EQ(first.bitmap.Width(), 100) << c.name;
    EXPECT_EQ(first.bitmap.Height(), 50) << c.name;
    EXPECT_EQ(first.frame.has_value(), c.frame) << c.name;
    if (c.frame) {
      EXPECT_EQ(*first.frame, (Rect{118, 47, 218, 97})) << c.name;
      EXPECT_EQ(first.frame_colour, FrameColour::kBlack) << c.name;
    }
  }
}

TEST(ViewPair, LargeJpegIsDecodedSmallerButLandsInTheSameRectangle) {
  Viewer v;
  // Full size: s = min(337 / 3000, 145 / 1000), drawn 337 x 112 at (0, 16). Decoded at a
  // quarter (750 x 250) the fitted rectangle is the same.
  const std::string picture = v.folder.Write("wide.jpg", test::EncodeJpeg(Bitmap(3000, 1000)));
  const WorkingSets sets =
      test::MakeSets({{.path = picture, .record = test::MakeRecord(1000, 3000, 5000)},
                      {.path = picture + ".missing", .record = test::MakeRecord(1000, 3000, 5000)}},
                     {{0, 1}});
  const PairView view = ViewPair(sets, v.settings, 0);
  ASSERT_TRUE(view.first.preview);
  const PreviewPicture& first = *view.first.preview;
  EXPECT_TRUE(first.available);
  EXPECT_EQ(first.drawn, (Rect{0, 16, 337, 128}));
  // An eighth would be 375 x 125, still larger than the drawn 337 x 112 but lower than the 145 of
  // the box; a quarter is expected.
  EXPECT_EQ(first.bitmap.Width(), 750);
  EXPECT_EQ(first.bitmap.Height(), 250);
}

TEST(ViewPair, ReducedDecodeKeepsTheFullSizeGeometry) {
  Viewer v;
  // 674 x 311 fits as 314 x 145 at (11, 0). Decoded at half scale the bitmap is 337 x 156
  // (the decoder rounds up), whose own fit would be 313 x 145 at (12, 0).
  const std::string picture = v.folder.Write("half.jpg", test::EncodeJpeg(Bitmap(674, 311)));
  const WorkingSets sets =
      test::MakeSets({{.path = picture, .record = test::MakeRecord(311, 674, 5000)},
                      {.path = picture + ".missing", .record = test::MakeRecord(311, 674, 5000)}},
                     {{0, 1}});
  const PairView view = ViewPair(sets, v.settings, 0);
  ASSERT_TRUE(view.first.preview);
  const PreviewPicture& first = *view.first.preview;
  EXPECT_EQ(first.bitmap.Width(), 337);
  EXPECT_EQ(first.bitmap.Height(), 156);
  // Only the left edge tells the two calculations apart: the bitmap's own fit would end at 12 +
  // 313 = 325 too, the same right edge as 11 + 314.
  EXPECT_EQ(first.drawn, (Rect{11, 0, 325, 145}));
}

// With the extra formats on, their files are previewed like the others (at full size: their
// libraries have no reduced decode of the picture itself); with the option off they are
// files the loader does not handle.
TEST(ViewPair, ExtraFormatsArePreviewedOnlyWithTheOption) {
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
    const PairView view = ViewPair(sets, v.settings, 0);
    for (const PanelView* panel : {&view.first, &view.second}) {
      ASSERT_TRUE(panel->preview);
      // With the option off the preview is still present but marked as not available, as for a
      // file that is no picture.
      EXPECT_EQ(panel->preview->available, extra_formats);
      if (extra_formats) {
        EXPECT_EQ(panel->preview->drawn, (Rect{118, 47, 218, 97}));
      }
    }
  }
}

TEST(ViewPair, IndexOutsideThePairListIsAnError) {
  Viewer v;
  const WorkingSets sets =
      test::MakeSets({{.path = "/p/a.jpg", .record = test::MakeRecord(10, 10, 5)}}, {{0, 3}});
  // There is one pair, so index 1 is just past the end. Unlike -1, which clears the panels, it
  // throws.
  EXPECT_THROW(ViewPair(sets, v.settings, 1), Error);
  EXPECT_THROW(ViewPair(sets, v.settings, 0), Error);  // file 3 does not exist
}

TEST(PairFileToOpen, AnExistingFileOfTheSelectedPair) {
  Viewer v;
  const std::string first = v.folder.Write("pics/first.jpg", "x");
  const std::string second = v.folder.Write("pics/second.jpg", "x");
  WorkingSets sets = test::MakeSets(
      {{.path = first, .record = test::MakeRecord(10, 10, 1)},
       {.path = second, .record = test::MakeRecord(10, 10, 1)},
       {.path = v.folder.path() + "gone.jpg", .record = test::MakeRecord(10, 10, 1)}},
      {{0, 1}, {2, 0}});
  // The pairs are there, but no row has been added or selected yet, so there is no file to offer.
  EXPECT_EQ(PairFileToOpen(sets, 1), std::nullopt);  // no selection

  // Row n stands for pair n, so the rows are added in the order of the pairs: row 0 is {0, 1} and
  // row 1 is {2, 0}.
  sets.rows.Add("first.jpg and second.jpg");
  sets.rows.Add("gone.jpg and first.jpg");
  sets.rows.Select(0);
  // The result names the file and also its folder, with the closing slash.
  EXPECT_EQ(PairFileToOpen(sets, 2), (FileToOpen{second, v.folder.path() + "pics/"}));
  sets.rows.Select(1);
  // The first file of row 1 is gone.jpg, which was never written. The other file of the pair
  // exists but is not offered in its place.
  EXPECT_EQ(PairFileToOpen(sets, 1), std::nullopt);  // the file no longer exists
}

}  // namespace
}  // namespace duovex
