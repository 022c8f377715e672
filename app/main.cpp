// The desktop program's entry: settings and database first, then the main window and the hidden
// debug window, the event loop, and shut-down in reverse (FormDestroy, CloseDatabase,
// SaveSettings).

#include <QSystemTrayIcon>
#include <exception>
#include <memory>

#include "app/application.h"
#include "app/debug_window.h"
#include "app/main_window.h"
#include "ui/desktop_services.h"
#include "ui/guarded_application.h"
#include "ui/icons.h"
#include "ui/qt_toolkit.h"

int main(int argc, char** argv) {
  duovex::QtDesktopServices services;
  duovex::GuardedApplication qt(argc, argv, services);
  QApplication::setApplicationName(QStringLiteral("Duovex"));
  QApplication::setWindowIcon(duovex::ApplicationIcon());

  duovex::QtToolkit toolkit(services);
  duovex::Application app(duovex::ExecutableFolder(), toolkit);
  std::unique_ptr<duovex::TForm1> form;
  try {
    app.Start();  // LoadSettings, OpenDatabase
    QApplication::setApplicationDisplayName(QStringLiteral("Duovex"));
    form = std::make_unique<duovex::TForm1>(app, toolkit,
                                            QSystemTrayIcon::isSystemTrayAvailable());
  } catch (const std::exception& error) {
    // A Data folder that cannot be created, a database in use by another process: the program
    // ends without writing anything, so no file is changed by a start that went wrong.
    services.ShowError(nullptr, duovex::ToQt(error.what()));
    return 1;
  }
  duovex::TForm2 debug;
  form->show();
  int result = QApplication::exec();

  try {
    form->FormDestroy();
  } catch (const std::exception& error) {
    services.ShowError(nullptr, duovex::ToQt(error.what()));
    result = 1;
  }
  form.reset();
  try {
    app.Shutdown();  // CloseDatabase, SaveSettings
  } catch (const std::exception& error) {
    services.ShowError(nullptr, duovex::ToQt(error.what()));
    result = 1;
  }
  return result;
}
