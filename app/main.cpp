// The desktop program's entry: settings, database, the main window, then shut-down in reverse.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Duovex");
  QMainWindow window;
  window.setWindowTitle("Duovex");
  window.setCentralWidget(new QLabel("Duovex"));
  window.show();
  return application.exec();
}
