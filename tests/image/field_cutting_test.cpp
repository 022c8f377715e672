/*
 * Checks the removal of uniform borders: ScanUniformBorders finds the first line on each side
 * where the colours vary too much, and CropUniformBorders records the kept area as fractions and
 * cuts the bitmap to it. Both tests run tables of pictures described as data and painted anew for
 * each case, so a cut cannot reach the table. Expected positions are inclusive pixel indexes, and
 * the fractions are compared bit by bit because they are part of the fingerprint record.
 */
#include "image/field_cutting.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/image/painted_bitmap.h"

namespace duovex {
namespace {

using test::Colour;
using test::kBlack;
using test::kWhite;

// Rect leaves out its right and bottom edges; Square, Dot and Block below turn inclusive pixel
// positions into that form.
struct Patch {
  Rect area;
  Colour colour;
};

// A picture described as a background and patches painted over it in order.
struct Picture {
  int width = 0;
  int height = 0;
  Colour background = kWhite;
  std::vector<Patch> patches{};

  Bitmap Paint() const {
    Bitmap bitmap = test::Painted(width, height, background);
    // Qualified, because inside this struct a plain Paint means the member function. A later patch
    // covers an earlier one where they overlap.
    for (const Patch& patch : patches) test::Paint(bitmap, patch.area, patch.colour);
    return bitmap;
  }
};

// Square(20, 129) gives right = bottom = 130 and so covers 129 - 20 + 1 = 110 pixels a side.
Rect Square(int first, int last) {  // rows and columns first..last inclusive
  return Rect{.left = first, .top = first, .right = last + 1, .bottom = last + 1};
}
Rect Dot(int x, int y) { return Rect{.left = x, .top = y, .right = x + 1, .bottom = y + 1}; }
Rect Block(int left, int top, int right, int bottom) {  // inclusive
  return Rect{.left = left, .top = top, .right = right + 1, .bottom = bottom + 1};
}

// Each scan starts at its own edge and keeps the range of colours over all lines seen so far, so
// it stops at the line that takes the spread, summed over the channels, above 50. A scan that
// meets no such line still returns a position: top and left end 9 short of the height or width,
// bottom and right end 8 beyond top or left. For one colour at 60 x 40 that gives top 31, left 51,
// bottom 39 and right 59.
TEST(ScanUniformBorders, StopsAtTheFirstLineThatSpreadsTheColoursAbove50) {
  struct Case {
    std::string name;
    Picture picture;
    BorderScan expected;
  };
  const Colour grey{.blue = 100, .green = 100, .red = 100};
  Picture gradient{.width = 20, .height = 60};
  for (int y = 0; y < 60; ++y) {
    const auto v = static_cast<std::uint8_t>(100 + y);
    gradient.patches.push_back(
        {.area = Block(0, y, 19, y), .colour = {.blue = v, .green = v, .red = v}});
  }
  // The thin line differs from white by 55 in each channel, 165 in all, and stops the top scan at
  // row 10; the faint one differs by 10 + 5 + 0 = 15 and is passed over. In the case of 50 and 51,
  // the bottom scan ends at 28, 8 beyond top, before it gets to row 20, while every column crosses
  // both lines and stops its scan at once.
  const Case cases[] = {
      {.name = "one colour: every scan runs out",
       .picture = {.width = 60, .height = 40, .background = {.blue = 90, .green = 120, .red = 200}},
       .expected = {.top = 31, .bottom = 39, .left = 51, .right = 59}},
      {.name = "black and white pixel in row 0",
       .picture = {.width = 40, .height = 40, .patches = {{.area = Dot(5, 0), .colour = kBlack}}},
       .expected = {.top = 0, .bottom = 8, .left = 5, .right = 13}},
      {.name = "black square on white, 150 x 150",
       .picture = {.width = 150,
                   .height = 150,
                   .patches = {{.area = Square(20, 129), .colour = kBlack}}},
       .expected = {.top = 20, .bottom = 129, .left = 20, .right = 129}},
      {.name = "thin line inside the top margin",
       .picture = {.width = 100,
                   .height = 100,
                   .patches = {{.area = Square(40, 79), .colour = kBlack},
                               {.area = Block(40, 10, 79, 10),
                                .colour = {.blue = 200, .green = 200, .red = 200}}}},
       .expected = {.top = 10, .bottom = 79, .left = 40, .right = 79}},
      {.name = "faint line inside the top margin is ignored",
       .picture = {.width = 100,
                   .height = 100,
                   .patches = {{.area = Square(40, 79), .colour = kBlack},
                               {.area = Block(40, 10, 79, 10),
                                .colour = {.blue = 245, .green = 250, .red = 255}}}},
       .expected = {.top = 40, .bottom = 79, .left = 40, .right = 79}},
      {.name = "a spread of exactly 50 does not stop, 51 does",
       .picture = {.width = 60,
                   .height = 60,
                   .background = grey,
                   .patches = {{.area = Block(0, 10, 59, 10),
                                .colour = {.blue = 150, .green = 100, .red = 100}},
                               {.area = Block(0, 20, 59, 20),
                                .colour = {.blue = 151, .green = 100, .red = 100}}}},
       .expected = {.top = 20, .bottom = 28, .left = 0, .right = 59}},
      // Rows one grey level apart: B+G+R spreads by 3 per row, so the 18th row (3 x 17 = 51)
      // stops each row scan; every column holds all rows and stops at once.
      {.name = "ranges accumulate over the lines scanned",
       .picture = gradient,
       .expected = {.top = 17, .bottom = 42, .left = 0, .right = 19}},
      {.name = "bottom and right run out at 8 beyond top and left",
       .picture = {.width = 100,
                   .height = 100,
                   .patches = {{.area = Dot(50, 5), .colour = kBlack}}},
       .expected = {.top = 5, .bottom = 13, .left = 50, .right = 58}},
      {.name = "structure only below the top scan's last row",
       .picture = {.width = 50, .height = 50, .patches = {{.area = Dot(25, 45), .colour = kBlack}}},
       .expected = {.top = 41, .bottom = 49, .left = 25, .right = 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The positions are those of the picture as painted, with no shrink first, unlike the
    // fractions CropUniformBorders gives for a large picture.
    const BorderScan scan = ScanUniformBorders(c.picture.Paint());
    EXPECT_EQ(scan.top, c.expected.top);
    EXPECT_EQ(scan.bottom, c.expected.bottom);
    EXPECT_EQ(scan.left, c.expected.left);
    EXPECT_EQ(scan.right, c.expected.right);
  }
}

// Positions count from the corner of the bitmap after the call, so once a cut is made (0, 0) is
// the first pixel kept, not the picture's old corner.
struct PixelCheck {
  int x = 0;
  int y = 0;
  Colour colour;
};

// A picture with no side above 32 is not touched; one with both sides above 200 is shrunk to 200 x
// 200 before the scan; then the cut is made only if last minus first exceeds 12 both ways. A black
// square from 30 to 42 has a span of 12 and stays uncut, though it is 13 pixels wide; from 30 to
// 43 the span is 13 and 14 x 14 pixels remain. A single colour scans to spans of 8, so it may be
// shrunk but is not cut.
TEST(CropUniformBorders, WritesFractionsAndCutsOnlyWhenBothSpansExceed12) {
  struct Case {
    std::string name;
    Picture picture;
    // Crop fractions exactly as stored: the quotient rounded to the nearest float.
    float top = 0.0f;
    // The defaults stand for a whole side. They hold when nothing is cut, and also when the cut
    // takes nothing from that side: at 400 x 400 the bottom scan stops at row 199 of the shrunk
    // picture, and 199 / 199 is 1.
    float bottom = 1.0f;
    float left = 0.0f;
    float right = 1.0f;
    int width_after = 0;
    int height_after = 0;
    std::vector<PixelCheck> pixels{};  // in the bitmap afterwards
    // The colour compared with comes from the bitmap itself; which colour it must be is left to
    // the pixels list.
    bool uniform_after = false;        // every pixel afterwards has the colour of pixel (0, 0)
  };
  // Fractions divide by the last index, not by the size: row 20 of 150 gives 20 / 149, about
  // 0.134. The 400 x 400 case divides by 199, as row 40 becomes row 20 of the 200 shrunk rows.
  // Hexadecimal literals spell out the float's exact bits.
  constexpr float k20of149 = 0x1.12e63ap-3f;
  constexpr float k129of149 = 0x1.bb4672p-1f;
  constexpr float k20of199 = 0x1.9ba886p-4f;
  constexpr float k100of999 = 0x1.9a0290p-4f;
  constexpr float k899of999 = 0x1.ccbfaep-1f;
  constexpr float k30of99 = 0x1.364d94p-2f;
  constexpr float k43of99 = 0x1.bcc486p-2f;
  const Colour grey{.blue = 60, .green = 70, .red = 80};
  const Case cases[] = {
      {.name = "32 x 32 is left alone",
       .picture = {.width = 32,
                   .height = 32,
                   .patches = {{.area = Dot(0, 0), .colour = kBlack},
                               {.area = Dot(31, 31), .colour = kBlack}}},
       .width_after = 32,
       .height_after = 32,
       .pixels = {{.x = 0, .y = 0, .colour = kBlack},
                  {.x = 31, .y = 31, .colour = kBlack},
                  {.x = 1, .y = 0, .colour = kWhite}}},
      // Scanned because one side is above 32. Nothing is trimmed, but the copy still drops the
      // last row and column and stretches the rest over them.
      {.name = "33 x 20 is scanned",
       .picture = {.width = 33,
                   .height = 20,
                   .patches = {{.area = Dot(0, 0), .colour = kBlack},
                               {.area = Dot(32, 19), .colour = kBlack}}},
       .width_after = 33,
       .height_after = 20,
       .pixels = {{.x = 0, .y = 0, .colour = kBlack}, {.x = 32, .y = 19, .colour = kWhite}}},
      {.name = "one colour larger than 200 x 200 is still shrunk",
       .picture = {.width = 300, .height = 250, .background = grey},
       .width_after = 200,
       .height_after = 200,
       .uniform_after = true},
      {.name = "one colour with one side above 200 is not shrunk",
       .picture = {.width = 300, .height = 150, .background = grey},
       .width_after = 300,
       .height_after = 150,
       .uniform_after = true},
      {.name = "black square on white, 150 x 150",
       .picture = {.width = 150,
                   .height = 150,
                   .patches = {{.area = Square(20, 129), .colour = kBlack}}},
       .top = k20of149,
       .bottom = k129of149,
       .left = k20of149,
       .right = k129of149,
       .width_after = 110,
       .height_after = 110,
       .pixels = {{.x = 0, .y = 0, .colour = kBlack}},
       .uniform_after = true},
      // Shrunk first: row and column 199 keep the picture's own pixels (white up to 39, black
      // from 40), so the bottom and right scans stop at once and the scaled white margins stay.
      {.name = "black square on white, 400 x 400",
       .picture = {.width = 400,
                   .height = 400,
                   .patches = {{.area = Square(40, 359), .colour = kBlack}}},
       .top = k20of199,
       .left = k20of199,
       .width_after = 180,
       .height_after = 180,
       .pixels = {{.x = 0, .y = 0, .colour = kBlack},
                  {.x = 150, .y = 150, .colour = kBlack},
                  {.x = 179, .y = 0, .colour = kWhite},
                  {.x = 0, .y = 179, .colour = kWhite},
                  {.x = 179, .y = 179, .colour = kWhite}}},
      {.name = "1000 high and 150 wide is not shrunk",
       .picture = {.width = 150,
                   .height = 1000,
                   .patches = {{.area = Block(20, 100, 129, 899), .colour = kBlack}}},
       .top = k100of999,
       .bottom = k899of999,
       .left = k20of149,
       .right = k129of149,
       .width_after = 110,
       .height_after = 800,
       .pixels = {{.x = 0, .y = 0, .colour = kBlack}},
       .uniform_after = true},
      {.name = "spans of 12",
       .picture = {.width = 100,
                   .height = 100,
                   .patches = {{.area = Square(30, 42), .colour = kBlack}}},
       .width_after = 100,
       .height_after = 100,
       .pixels = {{.x = 30, .y = 30, .colour = kBlack}, {.x = 0, .y = 0, .colour = kWhite}}},
      {.name = "span of 13 high but 12 wide",
       .picture = {.width = 100,
                   .height = 100,
                   .patches = {{.area = Block(30, 30, 42, 43), .colour = kBlack}}},
       .width_after = 100,
       .height_after = 100,
       .pixels = {{.x = 0, .y = 0, .colour = kWhite}}},
      {.name = "spans of 13 give 14 x 14",
       .picture = {.width = 100,
                   .height = 100,
                   .patches = {{.area = Square(30, 43), .colour = kBlack}}},
       .top = k30of99,
       .bottom = k43of99,
       .left = k30of99,
       .right = k43of99,
       .width_after = 14,
       .height_after = 14,
       .pixels = {{.x = 0, .y = 0, .colour = kBlack}},
       .uniform_after = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap = c.picture.Paint();
    FingerprintRecord record;
    // Set beforehand so that the check below reads what the call left there, not the record's
    // initial value; the state is written even for 32 x 32, where nothing is scanned.
    record.CropState = 7;
    CropUniformBorders(bitmap, record);

    EXPECT_EQ(record.CropState, kCropStateDone);
    // Bits are compared because 0.0f == -0.0f holds although the two are stored differently, which
    // a comparison of whole records by bytes would notice.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.CropTop), std::bit_cast<std::uint32_t>(c.top));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.CropBottom),
              std::bit_cast<std::uint32_t>(c.bottom));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.CropLeft), std::bit_cast<std::uint32_t>(c.left));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.CropRight),
              std::bit_cast<std::uint32_t>(c.right));
    // ASSERT, since the positions checked below lie inside the bitmap only if the size is right:
    // (179, 179) needs 180 x 180. A failure ends the test, so later cases do not run.
    ASSERT_EQ(bitmap.Width(), c.width_after);
    ASSERT_EQ(bitmap.Height(), c.height_after);
    for (const PixelCheck& p : c.pixels) {
      EXPECT_EQ(test::ColourAt(bitmap, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
    if (c.uniform_after) {
      const Colour first = test::ColourAt(bitmap, 0, 0);
      // Finds a line of margin left at any edge, which the few listed pixels could miss.
      EXPECT_TRUE(test::SamePixels(bitmap, test::Painted(bitmap.Width(), bitmap.Height(), first)));
    }
  }
}

}  // namespace
}  // namespace duovex
