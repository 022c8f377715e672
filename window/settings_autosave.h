#pragma once
// Saves the settings and the folder lists as soon as the user changes one (app/settings_keeper.h
// writes the file), so a crash or a kill loses nothing; and the main window's size and place
// beside them in Data/Window.geometry (window/window_geometry.h), so the next start opens the
// window as it was left.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "app/settings_keeper.h"

class QTimer;
class QWidget;

namespace duovex {

class Application;

class SettingsAutosave : public QObject {
  Q_OBJECT

 public:
  // `store_controls` copies into the settings what only the controls hold (the first steps of
  // FormDestroy). `window` is the window whose geometry is kept.
  SettingsAutosave(Application& app, QWidget& window, std::function<void()> store_controls);

  // Every control under `page` that changes a setting or a folder list saves once its own
  // handlers have run.
  void Watch(QWidget& page);
  // Saves after the events being handled now (a burst of changes is one write).
  void SaveSoon();
  // Saves now, changed or not (the clean exit): settings and folder lists, then the geometry.
  // Throws Error when the settings file cannot be written.
  void SaveNow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SaveQuietly();  // SaveNow for the timer: a failure goes to the operations log
  void SaveGeometry();

  Application& app_;
  QWidget& window_;
  std::function<void()> store_controls_;
  SettingsKeeper keeper_;
  QTimer* soon_;
  QTimer* geometry_soon_;
  QByteArray geometry_;       // as last written or read
  std::string last_failure_;  // logged once, not at every change
};

}  // namespace duovex
