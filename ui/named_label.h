#pragma once
// Labels under their form names. Label texts are captions or file names, never markup, so every
// label is plain text.

#include <QLabel>
#include <QString>

namespace duovex {

inline QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace duovex
