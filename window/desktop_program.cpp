#include "window/desktop_program.h"

#include <QApplication>
#include <exception>
#include <memory>

#include "app/application.h"
#include "ui/desktop_services.h"
#include "ui/qt_text.h"
#include "window/debug_window.h"
#include "window/main_window.h"
#include "window/window_events.h"

namespace duovex {

int RunDesktopProgram(const std::string& exe_folder, DesktopServices& services,
                      bool tray_available) {
  WindowEvents events(services);
  Application app(exe_folder, events);
  std::unique_ptr<TForm1> form;
  try {
    app.Start();  // LoadSettings, OpenDatabase
    QApplication::setApplicationDisplayName(QStringLiteral("Duovex"));
    form = std::make_unique<TForm1>(app, events, tray_available);
  } catch (const std::exception& error) {
    // Nothing has been changed yet, and a start that went wrong must not change anything on
    // its way out: no FormDestroy, no CloseDatabase, no SaveSettings.
    services.ShowError(nullptr, ToQt(error.what()));
    return 1;
  }
  TForm2 debug;
  form->show();
  int result = QApplication::exec();

  try {
    form->FormDestroy();
  } catch (const std::exception& error) {
    services.ShowError(nullptr, ToQt(error.what()));
    result = 1;
  }
  form.reset();
  try {
    app.Shutdown();  // CloseDatabase, SaveSettings
  } catch (const std::exception& error) {
    services.ShowError(nullptr, ToQt(error.what()));
    result = 1;
  }
  return result;
}

}  // namespace duovex
