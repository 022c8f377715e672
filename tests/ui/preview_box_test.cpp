/*
 * Checks the pixels on a PreviewBox's canvas after it is cleared, given a scaled bitmap, framed or
 * marked as unavailable. Each test makes its own box, calls its Preview methods and reads pixels
 * back through canvas(), taking the palette's button colour as the background. Rectangles are
 * left, top, right, bottom, with right and bottom exclusive.
 */
#include "ui/preview_box.h"

#include <QTest>
#include <climits>

#include "core/bitmap.h"

namespace duovex {
namespace {

// A 2 x 2 bitmap: red, green on top; blue, white below.
Bitmap FourColours() {
  // The colour arguments come as blue, green, red after x and y, so 0, 0, 255 is red.
  Bitmap bitmap(2, 2);
  bitmap.SetPixel(0, 0, 0, 0, 255);
  bitmap.SetPixel(1, 0, 0, 255, 0);
  bitmap.SetPixel(0, 1, 255, 0, 0);
  bitmap.SetPixel(1, 1, 255, 255, 255);
  return bitmap;
}

// The mask drops the alpha byte, so results compare directly with 0xRRGGBB values.
QRgb At(const PreviewBox& box, int x, int y) { return box.canvas().pixel(x, y) & 0xffffff; }

}  // namespace

class PreviewBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void ClearFillsWithTheButtonColour() {
    PreviewBox box;
    QCOMPARE(box.size(), QSize(337, 145));
    box.PreviewClear();
    const QRgb button = box.palette().color(QPalette::Button).rgb() & 0xffffff;
    QCOMPARE(At(box, 0, 0), button);
    // (336, 144) is the last pixel of a 337 x 145 box, so the two corners show that the fill
    // reaches both ends.
    QCOMPARE(At(box, 336, 144), button);
  }

  void DrawScalesNearestNeighbourIntoTheRectangle() {
    PreviewBox box;
    box.PreviewDraw(FourColours(), Rect{10, 20, 14, 24});  // each pixel becomes 2 x 2
    const struct {
      int x, y;
      QRgb colour;
    } cases[] = {
        {.x = 10, .y = 20, .colour = 0xff0000}, {.x = 11, .y = 21, .colour = 0xff0000},
        {.x = 12, .y = 20, .colour = 0x00ff00}, {.x = 13, .y = 21, .colour = 0x00ff00},
        {.x = 10, .y = 22, .colour = 0x0000ff}, {.x = 13, .y = 23, .colour = 0xffffff},
    };
    // Column 13 lies 3 into a width of 4, and 3 * 2 / 4 = 1 picks the bitmap's right column;
    // column 11 gives 1 * 2 / 4 = 0, the left one.
    for (const auto& c : cases) {
      QVERIFY2(At(box, c.x, c.y) == c.colour, qPrintable(QString("at %1,%2").arg(c.x).arg(c.y)));
    }
    const QRgb button = box.palette().color(QPalette::Button).rgb() & 0xffffff;
    QCOMPARE(At(box, 14, 20), button);  // right is exclusive
    QCOMPARE(At(box, 10, 24), button);  // bottom is exclusive
  }

  void HostileRectanglesAreClippedToTheCanvas() {
    PreviewBox box;
    // This width, 2^32 - 1, does not fit in an int. Canvas column 0 lies 2^31 into it, and 2^31 *
    // 2 / (2^32 - 1) rounds down to 1, hence the white pixel.
    box.PreviewDraw(FourColours(), Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    // The canvas sits at the centre of that rectangle, which maps to the bitmap's pixel (1, 1).
    QCOMPARE(At(box, 0, 0), QRgb(0xffffff));
    // The calls from here on have no pixel check; they pass by returning normally.
    box.PreviewDraw(FourColours(), Rect{5, 5, 5, 100});  // empty
    box.PreviewDraw(Bitmap(), Rect{0, 0, 10, 10});       // empty bitmap
    box.PreviewFrame(Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, FrameColour::kBlack);
  }

  void FrameIsOnePixelInsideTheExclusiveEdges() {
    for (FrameColour colour : {FrameColour::kBlack, FrameColour::kWhite}) {
      PreviewBox box;
      box.PreviewFrame(Rect{5, 6, 10, 9}, colour);
      const QRgb pen = colour == FrameColour::kWhite ? 0xffffff : 0x000000;
      const QRgb button = box.palette().color(QPalette::Button).rgb() & 0xffffff;
      // The rectangle covers columns 5 to 9 and rows 6 to 8. These points are its four corners and
      // one point each on the top and left edges.
      for (QPoint on :
           {QPoint(5, 6), QPoint(9, 6), QPoint(5, 8), QPoint(9, 8), QPoint(7, 6), QPoint(5, 7)}) {
        QCOMPARE(At(box, on.x(), on.y()), pen);
      }
      // (7, 7) is the interior, which must stay unfilled; the others lie one pixel beyond the
      // right, bottom, left and top edges.
      for (QPoint off : {QPoint(7, 7), QPoint(10, 6), QPoint(5, 9), QPoint(4, 6), QPoint(5, 5)}) {
        QCOMPARE(At(box, off.x(), off.y()), button);
      }
    }
  }

  void UnavailableTextIsCentred() {
    PreviewBox box;
    // This must be a copy: a reference would show the new pixels too, and no difference would be
    // found below.
    const QImage before = box.canvas();
    box.PreviewUnavailable();
    const QImage& after = box.canvas();
    // The bounds start inverted so that the first changed pixel sets all four. If nothing was
    // drawn, right stays -1 and the check on right > left fails.
    int left = after.width(), right = -1, top = after.height(), bottom = -1;
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        if (after.pixel(x, y) == before.pixel(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    QVERIFY(right > left);
    // Centred within a few pixels both ways (glyph side bearings differ).
    QVERIFY(std::abs((left + right) - (after.width() - 1)) <= 6);
    // top + bottom is twice the text's centre, which avoids halves: with 145 rows the target is
    // 144, and a difference of 6 means 3 pixels off centre.
    QVERIFY(std::abs((top + bottom) - (after.height() - 1)) <= 6);
  }
};

int RunPreviewBoxTest(int argc, char** argv) {
  PreviewBoxTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "preview_box_test.moc"
