#pragma once
// The About page (TabSheet5): a black panel with our picture, the address label and the
// version over the picture's right half.

#include <QWidget>

namespace duovex {

class AboutPage : public QWidget {
  Q_OBJECT

 public:
  explicit AboutPage(QWidget* parent = nullptr);
};

}  // namespace duovex
