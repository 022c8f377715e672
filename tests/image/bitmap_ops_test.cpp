/*
 * Pins down how CopyRect and StretchDraw scale and copy inside a single bitmap, where source and
 * destination may overlap. The tests paint each pixel with its own coordinates, run one operation,
 * and read the colours back to learn which source pixel landed where. This makes the exact
 * sampling visible, along with clipping, refusals and the pixels that must stay as they were.
 */
#include "image/bitmap_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "tests/image/painted_bitmap.h"

namespace duovex {
namespace {

using test::ColourAt;

// Every pixel names its own place: blue = column, green = row. Keeps sizes below 256.
Bitmap Labelled(int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.SetPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 77);
    }
  }
  return bitmap;
}

// Turns a row back into source columns by reading the blue byte that Labelled wrote. The right end
// is excluded.
std::vector<int> SampledColumns(const Bitmap& bitmap, int y, int left, int right) {
  std::vector<int> columns;
  for (int x = left; x < right; ++x) columns.push_back(bitmap.Pixel(x, y)[0]);
  return columns;
}

TEST(CopyRect, OverlappingCopiesSampleTheSourceAsItWasBefore) {
  struct Case {
    std::string name;
    Rect destination;
    Rect source;
    std::vector<int> row0;  // the columns row 0 shows afterwards
  };
  // The two shifts catch copying in place in either direction. Going left to right, the right
  // shift would read column 2 after it was overwritten, and column 4 would show 0 where 2 is
  // expected. Going right to left, the left shift would give column 3 the value 7 where 5 is
  // expected.
  const Case cases[] = {
      {.name = "shift right",
       .destination = {.left = 2, .top = 0, .right = 8, .bottom = 1},
       .source = {.left = 0, .top = 0, .right = 6, .bottom = 1},
       .row0 = {0, 1, 0, 1, 2, 3, 4, 5, 8, 9}},
      {.name = "shift left",
       .destination = {.left = 0, .top = 0, .right = 6, .bottom = 1},
       .source = {.left = 2, .top = 0, .right = 8, .bottom = 1},
       .row0 = {2, 3, 4, 5, 6, 7, 6, 7, 8, 9}},
      {.name = "onto itself",
       .destination = {.left = 0, .top = 0, .right = 10, .bottom = 1},
       .source = {.left = 0, .top = 0, .right = 10, .bottom = 1},
       .row0 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {.name = "doubled from the left half",
       .destination = {.left = 0, .top = 0, .right = 10, .bottom = 1},
       .source = {.left = 0, .top = 0, .right = 5, .bottom = 1},
       .row0 = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap = Labelled(10, 3);
    CopyRect(bitmap, c.destination, c.source);
    EXPECT_EQ(SampledColumns(bitmap, 0, 0, 10), c.row0);
    EXPECT_EQ(SampledColumns(bitmap, 1, 0, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))
        << "rows outside the destination are untouched";
  }
}

// Nearest-neighbour scaling: each destination pixel is one source pixel, in order, and no
// source pixel is lost when the destination is at least as large.
TEST(CopyRect, ScalesByDroppingOrRepeatingWholePixels) {
  struct Case {
    int source_size;
    int destination_size;
  };
  // Sizes that don't divide evenly are where rounding can skip, repeat or overrun a pixel; a
  // source of one pixel must simply be repeated.
  const Case cases[] = {{.source_size = 400, .destination_size = 199},
                        {.source_size = 13, .destination_size = 14},
                        {.source_size = 7, .destination_size = 20},
                        {.source_size = 20, .destination_size = 3},
                        {.source_size = 1, .destination_size = 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source_size) + " -> " + std::to_string(c.destination_size));
    // Source and destination both start at column 0 of the same bitmap, so it has to hold the
    // larger of the two.
    const int side = std::max(c.source_size, c.destination_size);
    Bitmap bitmap(side, 1);
    // Columns go past 255 here, so blue holds the low byte and green the high one: column 399 is
    // stored as 143 and 1, and read back below as 143 + 256.
    for (int x = 0; x < side; ++x) {
      // Red alternates, so a blend of neighbours would show up as a value in between.
      bitmap.SetPixel(x, 0, static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(x / 256),
                      x % 2 == 0 ? 0 : 255);
    }
    CopyRect(bitmap, Rect{.left = 0, .top = 0, .right = c.destination_size, .bottom = 1},
             Rect{.left = 0, .top = 0, .right = c.source_size, .bottom = 1});
    std::vector<int> seen;
    for (int x = 0; x < c.destination_size; ++x) {
      const std::uint8_t* pixel = bitmap.Pixel(x, 0);
      seen.push_back(pixel[0] + 256 * pixel[1]);
      ASSERT_EQ(pixel[2], seen.back() % 2 == 0 ? 0 : 255) << "blended at " << x;
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
      // When the destination is larger, the bitmap has real pixels beyond the source, so reading
      // too far would give a plausible colour and only this check would notice.
      ASSERT_LT(seen[i], c.source_size);
      if (i > 0) {
        ASSERT_GE(seen[i], seen[i - 1]);
        // A shrink may skip source pixels, but never more than the scale allows.
        ASSERT_LE(seen[i] - seen[i - 1], c.source_size / c.destination_size + 1);
      }
    }
    // Starting at the first source pixel, ending at the last and moving by at most one each time
    // proves that none was skipped.
    if (c.destination_size >= c.source_size) {
      EXPECT_EQ(seen.front(), 0);
      EXPECT_EQ(seen.back(), c.source_size - 1);
      for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_LE(seen[i] - seen[i - 1], 1);
    }
  }
}

// A 2 x 2 source at column 2, row 1 is doubled both ways over the whole bitmap, itself included.
// Columns 0 to 3 must show 2, 2, 3, 3 and rows 0 to 3 must show 1, 1, 2, 2; different offsets
// reveal swapped axes.
TEST(CopyRect, ScalesRowsAndColumnsIndependently) {
  Bitmap bitmap = Labelled(4, 4);
  CopyRect(bitmap, Rect{.left = 0, .top = 0, .right = 4, .bottom = 4},
           Rect{.left = 2, .top = 1, .right = 4, .bottom = 3});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(ColourAt(bitmap, x, y), (test::Colour{.blue = static_cast<std::uint8_t>(2 + x / 2),
                                                      .green = static_cast<std::uint8_t>(1 + y / 2),
                                                      .red = 77}))
          << x << "," << y;
    }
  }
}

// Only a 2 x 2 corner of the 4 x 4 destination lies on the bitmap. Pixel 5, 5 must still show
// source pixel 1, 1: the scale comes from the full rectangle, and clipping must not squeeze the
// source into the visible part.
TEST(CopyRect, ClipsTheDestinationToTheBitmap) {
  Bitmap bitmap = Labelled(6, 6);
  CopyRect(bitmap, Rect{.left = 4, .top = 4, .right = 8, .bottom = 8},
           Rect{.left = 0, .top = 0, .right = 4, .bottom = 4});
  EXPECT_EQ(ColourAt(bitmap, 4, 4), (test::Colour{.blue = 0, .green = 0, .red = 77}));
  EXPECT_EQ(ColourAt(bitmap, 5, 5), (test::Colour{.blue = 1, .green = 1, .red = 77}));
  EXPECT_EQ(ColourAt(bitmap, 3, 3), (test::Colour{.blue = 3, .green = 3, .red = 77}));

  // This destination is 4,000,000,000 wide, more than a 32-bit int holds, and starts below the
  // last row, so nothing may change.
  Bitmap far_away = Labelled(6, 6);
  CopyRect(far_away,
           Rect{.left = -2000000000, .top = 100, .right = 2000000000, .bottom = 2000000000},
           Rect{.left = 0, .top = 0, .right = 6, .bottom = 6});
  EXPECT_TRUE(test::SamePixels(far_away, Labelled(6, 6)));
}

TEST(CopyRect, RefusesASourceOutsideTheBitmapAndIgnoresEmptyRectangles) {
  const Rect whole{.left = 0, .top = 0, .right = 5, .bottom = 5};
  const Rect outside[] = {{.left = -1, .top = 0, .right = 5, .bottom = 5},
                          {.left = 0, .top = 0, .right = 6, .bottom = 5},
                          {.left = 0, .top = 3, .right = 5, .bottom = 9}};
  // A refusal must come before the first write, so the bitmap is compared with a fresh one after
  // the throw.
  for (const Rect& source : outside) {
    Bitmap bitmap = Labelled(5, 5);
    EXPECT_THROW(CopyRect(bitmap, whole, source), Error);
    EXPECT_TRUE(test::SamePixels(bitmap, Labelled(5, 5)));
  }
  // One rectangle has no width and the other has its edges reversed; both count as empty, and the
  // loop tries each as destination and as source.
  const Rect empty[] = {{.left = 2, .top = 0, .right = 2, .bottom = 5},
                        {.left = 3, .top = 4, .right = 1, .bottom = 1}};
  for (const Rect& rect : empty) {
    Bitmap bitmap = Labelled(5, 5);
    CopyRect(bitmap, rect, whole);
    CopyRect(bitmap, whole, rect);
    EXPECT_TRUE(test::SamePixels(bitmap, Labelled(5, 5)));
  }
}

// Halving 200 x 30 pins the sampling point: destination x takes column 2x + 1, the second of each
// pair, so 0 shows 1 and 99 shows 199. Rows follow the same rule, 14 showing 29. Column 100 and
// row 15 are the first ones outside the destination and keep their labels.
TEST(StretchDraw, ShrinksTheWholePictureAndLeavesTheRestAlone) {
  Bitmap bitmap = Labelled(200, 30);
  StretchDraw(bitmap, Rect{.left = 0, .top = 0, .right = 100, .bottom = 15});
  EXPECT_EQ(ColourAt(bitmap, 0, 0), (test::Colour{.blue = 1, .green = 1, .red = 77}));
  EXPECT_EQ(ColourAt(bitmap, 99, 14), (test::Colour{.blue = 199, .green = 29, .red = 77}));
  EXPECT_EQ(ColourAt(bitmap, 100, 0), (test::Colour{.blue = 100, .green = 0, .red = 77}));
  EXPECT_EQ(ColourAt(bitmap, 0, 15), (test::Colour{.blue = 0, .green = 15, .red = 77}));
}

}  // namespace
}  // namespace duovex
