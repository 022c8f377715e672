// The desktop program's entry: the real desktop (message boxes, file boxes, the system tray)
// around RunDesktopProgram, which owns the start-up and shut-down order.

#include <QSystemTrayIcon>

#include "app/application.h"
#include "app/desktop_program.h"
#include "ui/desktop_services.h"
#include "ui/guarded_application.h"
#include "ui/icons.h"

int main(int argc, char** argv) {
  duovex::QtDesktopServices services;
  duovex::GuardedApplication qt(argc, argv, services);
  QApplication::setApplicationName(QStringLiteral("Duovex"));
  QApplication::setWindowIcon(duovex::ApplicationIcon());
  return duovex::RunDesktopProgram(duovex::ExecutableFolder(), services,
                                   QSystemTrayIcon::isSystemTrayAvailable());
}
