// The desktop program's entry: the real desktop (message boxes, file boxes, the system tray)
// around RunDesktopProgram, which owns the start-up and shut-down order.

#include <QSystemTrayIcon>
#include <exception>
#include <string>

#include "app/data_home.h"
#include "ui/desktop_services.h"
#include "ui/guarded_application.h"
#include "ui/icons.h"
#include "ui/qt_text.h"
#include "window/desktop_program.h"

int main(int argc, char** argv) {
  duovex::QtDesktopServices services;
  duovex::GuardedApplication qt(argc, argv, services);
  QApplication::setApplicationName(QStringLiteral("Duovex"));
  // Lets the desktop match the window to the installed menu entry (duovex.desktop) and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("duovex"));
  QApplication::setWindowIcon(duovex::ApplicationIcon());
  std::string home;
  try {
    home = duovex::DataHome("");
  } catch (const std::exception& error) {
    services.ShowError(nullptr, duovex::ToQt(error.what()));
    return 1;
  }
  return duovex::RunDesktopProgram(home, services, QSystemTrayIcon::isSystemTrayAvailable());
}
