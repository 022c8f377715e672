#pragma once
// TForm2, the debug window: a picture box and an OK button. It hides itself when created and
// nothing shows it; it exists because the program entry creates it after the main window.

#include <QWidget>

namespace duovex {

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

 private:
  void FormCreate();
};

}  // namespace duovex
