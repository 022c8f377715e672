/*
 * Tests how plain borders are found and cut, on pictures painted in memory so that the right edges
 * are known beforehand. Cases() pairs each picture with the rows and columns to keep; one test
 * compares the detected edges with them, another cuts each picture in all its flips and turns. The
 * last two go through CutDetectedBorders, checking the pixels and fractions it leaves and the
 * fingerprint computed with it. Expected edges are inclusive, so an uncut picture 80 rows high has
 * bottom 79, whereas the right and bottom of a painted Rect are exclusive.
 */
#include "image/border_detect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "image/fingerprint.h"
#include "image/jpeg_decoder.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/painted_bitmap.h"

namespace duovex {
namespace {

using test::Colour;
using test::kBlack;
using test::kWhite;

// A busy picture: blocks of 5 x 5 pixels in colours drawn from a fixed seed, so that no row or
// column of it is uniform.
Bitmap Busy(int width, int height, unsigned seed) {
  // The standard fixes this engine's sequence but not how the distribution maps it, so another
  // library may give other colours for the same seed. Expectations should therefore rest on edges
  // or on pictures made in the same run, not on particular colours.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> channel(0, 255);
  Bitmap bitmap(width, height);
  for (int by = 0; by < height; by += 5) {
    for (int bx = 0; bx < width; bx += 5) {
      // Braced initialisers are evaluated from left to right, so the three draws go to blue, green
      // and red in a fixed order.
      const Colour colour{.blue = static_cast<std::uint8_t>(channel(random)),
                          .green = static_cast<std::uint8_t>(channel(random)),
                          .red = static_cast<std::uint8_t>(channel(random))};
      // Blocks may stick out of the picture: at 14 x 12 the last one ends at 15 both ways, so
      // Paint has to cope with that.
      test::Paint(bitmap, Rect{.left = bx, .top = by, .right = bx + 5, .bottom = by + 5}, colour);
    }
  }
  return bitmap;
}

// The field order matters, since some cases fill it by position: {4, 6, 5, 3} is top 4, bottom 6,
// left 5, right 3.
struct Margins {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
};

// `inner` drawn onto a canvas of `colour` with the given margins.
Bitmap Framed(const Bitmap& inner, Margins m, Colour colour) {
  Bitmap out =
      test::Painted(inner.Width() + m.left + m.right, inner.Height() + m.top + m.bottom, colour);
  for (int y = 0; y < inner.Height(); ++y) {
    for (int x = 0; x < inner.Width(); ++x) {
      // Pixel gives the bytes as blue, green, red, the order SetPixel takes them in.
      const std::uint8_t* p = inner.Pixel(x, y);
      out.SetPixel(x + m.left, y + m.top, p[0], p[1], p[2]);
    }
  }
  return out;
}

// A real encode and decode, so that edges get the ringing and blur of a stored photo. The result
// is no longer exact, which is why cases built with a frame this way carry a slack.
Bitmap ThroughJpeg(const Bitmap& picture, int quality) {
  const std::string bytes = test::EncodeJpeg(picture, {.quality = quality});
  Bitmap decoded;
  DecodeJpeg(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
             "fixture.jpg", decoded);
  return decoded;
}

// Transform t of the eight: bit 0 mirrors left-right, bit 1 flips top-bottom, bit 2 then
// swaps rows and columns (with the flips, the quarter turns).
Bitmap Transformed(const Bitmap& in, int t) {
  const bool mirror = (t & 1) != 0;
  const bool flip = (t & 2) != 0;
  const bool swap = (t & 4) != 0;
  Bitmap out(swap ? in.Height() : in.Width(), swap ? in.Width() : in.Height());
  for (int y = 0; y < in.Height(); ++y) {
    for (int x = 0; x < in.Width(); ++x) {
      // Mirror and flip use the input's own size because they come before the swap. For t = 5 on a
      // 100 x 80 picture, pixel (0, 0) first moves to (99, 0) and then lands at (0, 99) of the 80
      // x 100 result.
      const int tx = mirror ? in.Width() - 1 - x : x;
      const int ty = flip ? in.Height() - 1 - y : y;
      const std::uint8_t* p = in.Pixel(x, y);
      if (swap) {
        out.SetPixel(ty, tx, p[0], p[1], p[2]);
      } else {
        out.SetPixel(tx, ty, p[0], p[1], p[2]);
      }
    }
  }
  return out;
}

// Takes the picture by value because CutDetectedBorders changes it in place; the caller's copy
// stays whole and the record is dropped.
Bitmap Cut(Bitmap bitmap) {
  FingerprintRecord record;
  CutDetectedBorders(bitmap, record);
  return bitmap;
}

// The kind of picture: a plain ground with coloured blocks inside, nearer to the top
// left than to the bottom right.
Bitmap BlocksOnPlainGround() {
  const Colour ground{.blue = 200, .green = 190, .red = 180};
  Bitmap bitmap = test::Painted(700, 500, ground);
  // Together the three blocks span columns 60 to 559 and rows 40 to 419, which is the part to
  // keep. The third lies inside the span of the other two and moves no edge.
  test::Paint(bitmap, Rect{.left = 60, .top = 40, .right = 300, .bottom = 260},
              {.blue = 20, .green = 40, .red = 200});
  test::Paint(bitmap, Rect{.left = 250, .top = 200, .right = 560, .bottom = 420},
              {.blue = 200, .green = 40, .red = 20});
  test::Paint(bitmap, Rect{.left = 400, .top = 60, .right = 520, .bottom = 150},
              {.blue = 30, .green = 200, .red = 30});
  return bitmap;
}

// A picture whose top third is an even sky with a little noise.
Bitmap SkyAtTop() {
  Bitmap bitmap = Busy(150, 120, 7);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> noise(-3, 3);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 150; ++x) {
      // At most 3 away from the base colour, so the values stay well inside a byte and no row is
      // perfectly even.
      bitmap.SetPixel(x, y, static_cast<std::uint8_t>(220 + noise(random)),
                      static_cast<std::uint8_t>(170 + noise(random)),
                      static_cast<std::uint8_t>(110 + noise(random)));
    }
  }
  return bitmap;
}

// The top 40 rows of a busy picture turned into a sky that fades from blue to pale grey: no
// frame, and where it would pass a noise threshold depends on the copy.
Bitmap FadingSky() {
  Bitmap bitmap = Busy(150, 120, 8);
  for (int y = 0; y < 40; ++y) {
    // Runs from 120 in the first row to 198 in row 39. Each row is even in itself and differs from
    // the next by only 2, so looking at single rows is not enough to tell this from a frame.
    const auto v = static_cast<std::uint8_t>(120 + 2 * y);
    test::Paint(bitmap, Rect{.left = 0, .top = y, .right = 150, .bottom = y + 1},
                {.blue = 230, .green = v, .red = v});
  }
  return bitmap;
}

// SkyAtTop in a white frame whose last line blends into the sky, as a JPEG's half-resolution
// chroma leaves it.
Bitmap FramedSkyWithBlend() {
  Bitmap bitmap = Framed(SkyAtTop(), {8, 8, 8, 8}, kWhite);
  // Row 8 is the first inside the frame. Its colour lies halfway between white and the sky,
  // rounded down: (255 + 220) / 2 gives 237, and likewise 212 and 182. It spans columns 8 to 157
  // and leaves the side margins white.
  test::Paint(bitmap, Rect{.left = 8, .top = 8, .right = 158, .bottom = 9},
              {.blue = 237, .green = 212, .red = 182});
  return bitmap;
}

// The positions suit the 9-pixel frame round a 100 x 80 picture: height 98 puts the signature in
// row 95, within the margin's rows 89 to 97, and column 2 lies in the left margin.
Bitmap WithSpecks(Bitmap bitmap) {
  // A signature in the bottom margin and dust in the left one: too few pixels per line to
  // end the border.
  bitmap.SetPixel(50, bitmap.Height() - 3, 0, 0, 0);
  bitmap.SetPixel(51, bitmap.Height() - 3, 0, 0, 0);
  bitmap.SetPixel(2, 30, 0, 0, 0);
  return bitmap;
}

// With slack 0 all four edges must match exactly; a larger value applies to each edge alike.
struct Case {
  std::string name;
  Bitmap picture;
  BorderScan expected;
  int slack = 0;  // how far each edge may lie from expected (JPEG noise at the edge)
};

// In the framed cases the kept part starts at the margin and is as long as the inner picture: top
// 3 and 80 rows give bottom 3 + 79 = 82. The tests share this list, so a new case must also pass
// the flips and turns.
std::vector<Case> Cases() {
  const Colour grey{.blue = 128, .green = 128, .red = 128};
  const Bitmap busy = Busy(100, 80, 1);
  std::vector<Case> cases;
  cases.push_back({.name = "busy picture: nothing to cut",
                   .picture = busy,
                   .expected = {.top = 0, .bottom = 79, .left = 0, .right = 99}});
  cases.push_back({.name = "even white frame",
                   .picture = Framed(busy, {10, 10, 10, 10}, kWhite),
                   .expected = {.top = 10, .bottom = 89, .left = 10, .right = 109}});
  cases.push_back(
      {.name = "uneven black frame",
       .picture = Framed(busy, {.top = 3, .bottom = 17, .left = 11, .right = 6}, kBlack),
       .expected = {.top = 3, .bottom = 82, .left = 11, .right = 110}});
  // The first row and column kept stay 0, so margins on the far sides alone must not shift the
  // near edges.
  cases.push_back({.name = "border at the bottom and right only",
                   .picture = Framed(busy, {.top = 0, .bottom = 20, .left = 0, .right = 30}, grey),
                   .expected = {.top = 0, .bottom = 79, .left = 0, .right = 99}});
  cases.push_back({.name = "uneven frame through JPEG at 75",
                   .picture = ThroughJpeg(
                       Framed(busy, {.top = 8, .bottom = 21, .left = 16, .right = 5}, kWhite), 75),
                   .expected = {.top = 8, .bottom = 87, .left = 16, .right = 115},
                   .slack = 3});
  // At 50 the ringing beside a busy edge fills the whole 8 x 8 block, so the frame is wider
  // than a block on every side.
  cases.push_back({.name = "grey frame through JPEG at 50",
                   .picture = ThroughJpeg(
                       Framed(busy, {.top = 12, .bottom = 17, .left = 13, .right = 19}, grey), 50),
                   .expected = {.top = 12, .bottom = 91, .left = 13, .right = 112},
                   .slack = 4});
  cases.push_back({.name = "frame with specks in its margins",
                   .picture = WithSpecks(Framed(busy, {9, 9, 9, 9}, kWhite)),
                   .expected = {.top = 9, .bottom = 88, .left = 9, .right = 108}});
  // The black frame lies inside the white one, so the scan has to go on after the first colour
  // ends: top 7 + 4 = 11, left 3 + 5 = 8.
  cases.push_back({.name = "frame of two colours",
                   .picture = Framed(Framed(busy, {4, 6, 5, 3}, kBlack), {7, 2, 3, 8}, kWhite),
                   .expected = {.top = 11, .bottom = 90, .left = 8, .right = 107}});
  // Each line here looks like border, and following that through would leave no picture, so the
  // whole is expected back.
  cases.push_back({.name = "flat picture is not all border",
                   .picture = test::Painted(90, 60, grey),
                   .expected = {.top = 0, .bottom = 59, .left = 0, .right = 89}});
  cases.push_back(
      {.name = "flat picture through JPEG",
       .picture = ThroughJpeg(test::Painted(90, 60, {.blue = 30, .green = 140, .red = 90}), 50),
       .expected = {.top = 0, .bottom = 59, .left = 0, .right = 89}});
  // Cutting to the mark would keep 20 x 20 of 200 x 160 pixels, one eightieth of the picture.
  Bitmap mark = test::Painted(200, 160, grey);
  test::Paint(mark, Rect{.left = 90, .top = 70, .right = 110, .bottom = 90}, kBlack);
  cases.push_back({.name = "small mark on a plain ground: no sliver",
                   .picture = mark,
                   .expected = {.top = 0, .bottom = 159, .left = 0, .right = 199}});
  // A plain strip with a sharp end counts as border even when it is part of the scene; compare the
  // fading sky below, which must stay.
  cases.push_back({.name = "sky at the top only",
                   .picture = SkyAtTop(),
                   .expected = {.top = 40, .bottom = 119, .left = 0, .right = 149}});
  cases.push_back({.name = "a sky that fades into the picture is no border",
                   .picture = FadingSky(),
                   .expected = {.top = 0, .bottom = 119, .left = 0, .right = 149}});
  // The frame's 8 rows and the sky's 40 both go, so the top is 48. The blended row between them
  // must not stop the cut.
  cases.push_back({.name = "frame, a blended line, then the sky: cut to below the sky",
                   .picture = FramedSkyWithBlend(),
                   .expected = {.top = 48, .bottom = 127, .left = 8, .right = 157}});
  cases.push_back({.name = "plain ground with blocks, 700 x 500",
                   .picture = BlocksOnPlainGround(),
                   .expected = {.top = 40, .bottom = 419, .left = 60, .right = 559}});
  // Cutting would leave just 14 x 12 pixels, so all 20 x 18 stay.
  cases.push_back({.name = "tiny picture in a frame is left alone",
                   .picture = Framed(Busy(14, 12, 3), {3, 3, 3, 3}, kWhite),
                   .expected = {.top = 0, .bottom = 17, .left = 0, .right = 19}});
  // The framed strip is 30 x 74. The rows are cut down to 60, but cutting the columns would leave
  // 20, so they stay at 0 to 29: each direction is decided for itself.
  cases.push_back({.name = "narrow strip: only its long side is cut",
                   .picture = Framed(Busy(20, 60, 4), {5, 9, 4, 6}, kWhite),
                   .expected = {.top = 5, .bottom = 64, .left = 0, .right = 29}});
  return cases;
}

TEST(DetectBorders, FindsEachSideOfTheFrameAndLeavesPicturesWithoutOneWhole) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const BorderScan found = DetectBorders(c.picture);
    EXPECT_LE(std::abs(found.top - c.expected.top), c.slack) << found.top;
    EXPECT_LE(std::abs(found.bottom - c.expected.bottom), c.slack) << found.bottom;
    EXPECT_LE(std::abs(found.left - c.expected.left), c.slack) << found.left;
    EXPECT_LE(std::abs(found.right - c.expected.right), c.slack) << found.right;
  }
}

// Guards against detection that favours one side or depends on scanning rows before columns. The
// comparison is exact even for the JPEG cases, because the transform is applied after decoding and
// both sides hold the same noise.
TEST(DetectBorders, CutsEveryFlipAndTurnOfAPictureToTheSameFlipAndTurnOfItsKeptPart) {
  for (const Case& c : Cases()) {
    const Bitmap kept = Cut(c.picture);
    // Starts at 1 because transform 0 changes nothing.
    for (int t = 1; t < 8; ++t) {
      SCOPED_TRACE(c.name + ", transform " + std::to_string(t));
      EXPECT_TRUE(test::SamePixels(Cut(Transformed(c.picture, t)), Transformed(kept, t)));
    }
  }
}

TEST(CutDetectedBorders, WritesTheKeptFractionsAndKeepsExactlyThePictureInside) {
  const Bitmap busy = Busy(100, 80, 5);
  Bitmap framed = Framed(busy, {.top = 5, .bottom = 15, .left = 25, .right = 0}, kBlack);
  FingerprintRecord record;
  CutDetectedBorders(framed, record);
  EXPECT_TRUE(test::SamePixels(framed, busy));
  EXPECT_EQ(record.CropState, kCropStateDone);
  // Fractions are taken over size - 1. The framed picture is 125 x 100, so rows divide by 99 and
  // columns by 124; the last kept row is 5 + 79 = 84, and the last column, 124, gives exactly 1.
  EXPECT_FLOAT_EQ(record.CropTop, 5.0f / 99);
  EXPECT_FLOAT_EQ(record.CropBottom, 84.0f / 99);
  EXPECT_FLOAT_EQ(record.CropLeft, 25.0f / 124);
  EXPECT_FLOAT_EQ(record.CropRight, 1.0f);

  Bitmap whole = busy;
  // The record still holds the fractions of the first cut, so this also proves that a picture
  // without a border overwrites them with 0 and 1.
  CutDetectedBorders(whole, record);
  EXPECT_TRUE(test::SamePixels(whole, busy));
  EXPECT_EQ(record.CropTop, 0.0f);
  EXPECT_EQ(record.CropBottom, 1.0f);
  EXPECT_EQ(record.CropLeft, 0.0f);
  EXPECT_EQ(record.CropRight, 1.0f);
  EXPECT_EQ(record.CropState, kCropStateDone);
}

// The cutter must run before the grid is measured, or white margin would mix into the cells and
// means. Height and width are different matters: they describe the picture before the cut, here
// 286 pixels wide rather than 230.
TEST(CutDetectedBorders, GivesAFramedCopyThePicturesOwnGrid) {
  const Bitmap busy = Busy(230, 170, 9);
  Bitmap plain = busy;
  Bitmap framed = Framed(busy, {.top = 31, .bottom = 7, .left = 12, .right = 44}, kWhite);
  FingerprintRecord plain_record;
  FingerprintRecord framed_record;
  ASSERT_TRUE(ComputeFingerprintWithCutter(plain, &CutDetectedBorders, plain_record));
  ASSERT_TRUE(ComputeFingerprintWithCutter(framed, &CutDetectedBorders, framed_record));
  EXPECT_EQ(framed_record.Cells, plain_record.Cells);
  EXPECT_EQ(framed_record.MeanRed, plain_record.MeanRed);
  EXPECT_EQ(framed_record.Width, 230 + 12 + 44);  // the size as loaded
}

}  // namespace
}  // namespace duovex
