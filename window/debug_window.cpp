/*
 * Lays out a small fixed-size window by hand and leaves it hidden; OK hides it too, without
 * destroying it.
 */
#include "window/debug_window.h"

#include <QLabel>
#include <QPushButton>

namespace duovex {

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Debug"));
  setFixedSize(209, 260);
  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  image->setGeometry(4, 4, 201, 201);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  // The x of 67 centres the button: (209 - 75) / 2.
  ok->setGeometry(67, 218, 75, 25);
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  FormCreate();
}

void TForm2::FormCreate() { hide(); }

}  // namespace duovex
