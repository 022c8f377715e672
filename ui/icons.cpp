/*
 * Draws the program's pictures in code from simple shapes. PairMarkIn holds the geometry and
 * colours of the pair mark, and the application icon, a page icon and the About picture take the
 * mark from it, so a change there reaches them together. Picture supplies the transparent
 * antialiased canvas for the small icons, and the Draw functions fill it in proportion to its
 * side.
 */
#include "ui/icons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace duovex {
namespace {

constexpr QColor kBlue(40, 96, 176);
constexpr QColor kOrange(232, 128, 32);

// A transparent square picture of side s, drawn by draw(painter, s) with antialiasing.
template <typename Draw>
QPixmap Picture(int s, Draw draw) {
  QPixmap pixmap(s, s);
  // A new pixmap has undefined content, so it must be filled before painting.
  pixmap.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is returned.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, s);
  }
  return pixmap;
}

// Two overlapping picture frames: the two similar images of a pair.
void DrawPairMark(QPainter& painter, const QRectF& area) {
  const PairMark mark = PairMarkIn(area);
  painter.setPen(QPen(Qt::black, mark.pen_width));
  painter.setBrush(mark.back_colour);
  painter.drawRect(mark.back);
  painter.setBrush(mark.front_colour);
  painter.drawRect(mark.front);
  painter.setBrush(Qt::white);
  painter.drawPolygon(mark.hill);
}

void DrawFolder(QPainter& p, int s) {
  p.setPen(QPen(QColor(120, 90, 20), 1));
  p.setBrush(QColor(240, 200, 80));
  QPainterPath path;
  path.moveTo(1, 3);
  // At s = 16 the tab's top edge runs to x = 6.4 and slopes down to the body's edge at x = 8.
  path.lineTo(s * 0.4, 3);
  path.lineTo(s * 0.5, 5);
  path.lineTo(s - 1, 5);
  path.lineTo(s - 1, s - 2);
  path.lineTo(1, s - 2);
  path.closeSubpath();
  p.drawPath(path);
}

void DrawSliders(QPainter& p, int s) {
  // Three sliders.
  for (int i = 0; i < 3; ++i) {
    // At s = 16 the lines lie at y = 4, 8 and 12.
    const qreal y = s * (0.25 + 0.25 * i);
    p.setPen(QPen(Qt::darkGray, 1.5));
    p.drawLine(QPointF(2, y), QPointF(s - 2, y));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kBlue);
    // (i * 2) % 3 gives 0, 2, 1, so the knobs sit at 0.3, 0.7 and 0.5 of the side and do not form
    // a straight diagonal.
    const qreal x = s * (0.3 + 0.2 * ((i * 2) % 3));
    p.drawEllipse(QPointF(x, y), s * 0.13, s * 0.13);
  }
}

void DrawStart(QPainter& p, int s) {
  p.setPen(QPen(QColor(20, 90, 20), 1));
  p.setBrush(QColor(60, 170, 60));
  QPainterPath triangle;
  triangle.moveTo(s * 0.2, s * 0.12);
  triangle.lineTo(s * 0.88, s * 0.5);
  triangle.lineTo(s * 0.2, s * 0.88);
  triangle.closeSubpath();
  p.drawPath(triangle);
}

void DrawPair(QPainter& p, int s) { DrawPairMark(p, QRectF(0, 0, s, s)); }

void DrawInfo(QPainter& p, int s) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(kBlue);
  p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
  QFont font;
  font.setPixelSize(s * 3 / 4);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, QStringLiteral("i"));
}

}  // namespace

// Positions are fractions of the area, so the mark scales with it. For a 200 x 200 area at the
// origin, the back frame spans x 10 to 130 and y 16 to 136, and the front one x 70 to 190 and y 64
// to 184, which hides the back frame's lower right part.
PairMark PairMarkIn(const QRectF& area) {
  const qreal w = area.width();
  const qreal h = area.height();
  PairMark mark;
  mark.back = QRectF(area.left() + w * 0.05, area.top() + h * 0.08, w * 0.6, h * 0.6);
  mark.front = QRectF(area.left() + w * 0.35, area.top() + h * 0.32, w * 0.6, h * 0.6);
  // A small mountain in the front picture.
  const QRectF& f = mark.front;
  // Left foot, peak, right foot. In the 200 x 200 example these are (82, 172), (124, 106) and
  // (178, 172).
  mark.hill << QPointF(f.left() + f.width() * 0.1, f.bottom() - f.height() * 0.1)
            << QPointF(f.left() + f.width() * 0.45, f.top() + f.height() * 0.35)
            << QPointF(f.right() - f.width() * 0.1, f.bottom() - f.height() * 0.1);
  // The outline never gets thinner than one unit: width 16 would give 0.67 and is raised to 1,
  // width 48 gives 2.
  mark.pen_width = qMax<qreal>(1.0, w / 24);
  mark.back_colour = kBlue;
  mark.front_colour = kOrange;
  return mark;
}

// Paints on a QImage, which, unlike a QPixmap, does not need a running GUI application.
QImage ApplicationIconImage(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawPairMark(painter, QRectF(0, 0, side, side));
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  // Each size is drawn afresh instead of scaled, so its outline gets the width that suits it.
  for (int size : {16, 22, 32, 48, 64}) icon.addPixmap(Picture(size, DrawPair));
  return icon;
}

QIcon PageIcon(int page_index) {
  constexpr int kSize = 16;
  switch (page_index) {
    case 0: return QIcon(Picture(kSize, DrawFolder));
    case 1: return QIcon(Picture(kSize, DrawSliders));
    case 2: return QIcon(Picture(kSize, DrawStart));
    case 3: return QIcon(Picture(kSize, DrawPair));
    case 4: return QIcon(Picture(kSize, DrawInfo));
    // Other indexes get a null icon.
    default: return QIcon();
  }
}

QPixmap TrayTextPixmap(const QString& text, bool framed, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(8);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
  if (framed) {
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the given width and height, so size - 1 keeps
    // the right and bottom edges inside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
  }
  painter.end();
  return pixmap;
}

QPixmap AboutPicture() {
  constexpr int kWidth = 689;
  constexpr int kHeight = 256;
  QPixmap pixmap(kWidth, kHeight);
  pixmap.fill(Qt::black);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(10, 24, 60));
  sky.setColorAt(1, Qt::black);
  p.fillRect(QRect(0, 0, kWidth, kHeight), sky);

  DrawPairMark(p, QRectF(40, 28, 200, 200));

  QFont title;
  title.setPixelSize(64);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  // The text starts to the right of the mark's square, which ends at x = 240, and its box ends at
  // 270 + 399 = 669, 20 pixels short of the picture's edge.
  p.drawText(QRect(270, 40, kWidth - 290, 90), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Duovex"));
  QFont subtitle;
  subtitle.setPixelSize(18);
  p.setFont(subtitle);
  p.setPen(QColor(200, 210, 230));
  p.drawText(QRect(274, 130, kWidth - 290, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("Finds duplicate and visually similar images"));
  p.end();
  return pixmap;
}

}  // namespace duovex
