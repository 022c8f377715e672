#pragma once
// Our own drawn pictures: the application icon, the page-tab icons, the tray's text picture and
// the About page's picture. Drawn with QPainter so no image files ship with the program.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace duovex {

// The application's picture as shapes, so that the drawn icons and the installed scalable icon
// are one drawing: two overlapping frames with a black outline, a white hill in the front one.
struct PairMark {
  QRectF back;
  QRectF front;
  QPolygonF hill;
  qreal pen_width = 1;
  QColor back_colour;
  QColor front_colour;
};
PairMark PairMarkIn(const QRectF& area);

QIcon ApplicationIcon();
// The application icon at one size, on a transparent ground (the installed bitmap icon).
QImage ApplicationIconImage(int side);
// Tab icon of page index 0..4 (Folders, Options, Process, Results, About); index = icon index.
QIcon PageIcon(int page_index);
// A short text as a square tray picture, black on white, with a one-pixel frame if framed.
QPixmap TrayTextPixmap(const QString& text, bool framed, int size = 16);
// The About page's picture, 689 x 256.
QPixmap AboutPicture();

}  // namespace duovex
