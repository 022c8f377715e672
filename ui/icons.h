#pragma once
// Our own drawn pictures: the application icon, the page-tab icons, the tray's text picture and
// the About page's picture. Drawn with QPainter so no image files ship with the program.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace duovex {

QIcon ApplicationIcon();
// Tab icon of page index 0..4 (Folders, Options, Process, Results, About); index = icon index.
QIcon PageIcon(int page_index);
// A short text as a square tray picture, black on white, with a one-pixel frame if framed.
QPixmap TrayTextPixmap(const QString& text, bool framed, int size = 16);
// The About page's picture, 689 x 256.
QPixmap AboutPicture();

}  // namespace duovex
