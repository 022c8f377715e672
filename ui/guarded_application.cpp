#include "ui/guarded_application.h"

#include <exception>

#include "core/error.h"
#include "ui/desktop_services.h"
#include "ui/qt_text.h"

namespace duovex {

GuardedApplication::GuardedApplication(int& argc, char** argv, DesktopServices& services)
    : QApplication(argc, argv), services_(services) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const Cancelled&) {
    // A stop request that reached the event loop has done its work; there is nothing to report.
  } catch (const std::exception& error) {
    services_.ShowError(activeWindow(), ToQt(error.what()));
  }
  return false;
}

}  // namespace duovex
