#pragma once
// The desktop program's QApplication. An exception that escapes an event handler is shown in a
// message box with its text and the program goes on, as every other error report of the window;
// Qt itself cannot carry an exception through its event loop.

#include <QApplication>

namespace duovex {

class DesktopServices;

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv, DesktopServices& services);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  DesktopServices& services_;
};

}  // namespace duovex
