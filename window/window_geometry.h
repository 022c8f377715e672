#pragma once
// The main window's size and place between runs, in Data/Window.geometry: the bytes of
// QWidget::saveGeometry, in a file of their own so that Options.ini keeps exactly the keys it
// always had. A missing, oversized or damaged file leaves the window at its default size.

#include <QByteArray>
#include <string>

class QWidget;

namespace duovex {

std::string WindowGeometryPath(const std::string& data_folder);
// The stored geometry, or empty.
QByteArray ReadWindowGeometry(const std::string& data_folder);
// Restores it on `window` (never below the window's least size); false when there was none.
bool RestoreWindowGeometry(QWidget& window, const std::string& data_folder);
// Replaces the file in one step (temporary file, flushed, renamed); false when that failed.
bool WriteWindowGeometry(const QByteArray& geometry, const std::string& data_folder);

}  // namespace duovex
