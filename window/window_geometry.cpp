/*
 * Keeps the window geometry as raw bytes in one file of the data folder. Reading turns every
 * unusable file into an empty array, which RestoreWindowGeometry reports as false without touching
 * the window.
 */
#include "window/window_geometry.h"

#include <QFile>
#include <QSaveFile>
#include <QWidget>

#include "ui/qt_text.h"

namespace duovex {
namespace {

// saveGeometry writes well under a hundred bytes; anything this large is not ours.
constexpr qint64 kMaxGeometryBytes = 4096;

}  // namespace

std::string WindowGeometryPath(const std::string& data_folder) {
  std::string path = data_folder;
  // Both "Data" and "Data/" give "Data/Window.geometry"; an empty folder gives the bare, relative
  // name.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "Window.geometry";
}

QByteArray ReadWindowGeometry(const std::string& data_folder) {
  QFile file(ToQt(WindowGeometryPath(data_folder)));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxGeometryBytes) return {};
  return file.read(kMaxGeometryBytes);
}

bool RestoreWindowGeometry(QWidget& window, const std::string& data_folder) {
  const QByteArray geometry = ReadWindowGeometry(data_folder);
  return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

bool WriteWindowGeometry(const QByteArray& geometry, const std::string& data_folder) {
  QSaveFile file(ToQt(WindowGeometryPath(data_folder)));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(geometry) != geometry.size()) {
    // Until commit() the bytes are only in a temporary file, so a short write leaves the earlier
    // geometry in place.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace duovex
