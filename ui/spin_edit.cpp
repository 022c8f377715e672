#include "ui/spin_edit.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace duovex {
namespace {

// An optional sign followed by decimal digits, possibly none yet.
bool IsIntegerPrefix(const QString& text) {
  qsizetype start = 0;
  if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))) start = 1;
  for (qsizetype i = start; i < text.size(); ++i) {
    if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return false;
  }
  return true;
}

}  // namespace

SpinEdit::SpinEdit(int minimum, int maximum, int max_length, QWidget* parent) : QSpinBox(parent) {
  setRange(minimum, maximum);
  setValue(minimum);
  lineEdit()->setMaxLength(max_length);
}

QString SpinEdit::FieldText() const { return lineEdit()->text(); }

void SpinEdit::SetFieldText(const QString& text) { lineEdit()->setText(text); }

QValidator::State SpinEdit::validate(QString& text, int&) const {
  // Every integer text is acceptable, also one outside the range: the value is clamped, the text
  // only when the field is left, as the user may be on the way to another number.
  if (text.size() > lineEdit()->maxLength() || !IsIntegerPrefix(text)) return QValidator::Invalid;
  return QValidator::Acceptable;
}

int SpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : minimum();
}

QString SpinEdit::textFromValue(int value) const {
  // Plain digits whatever the locale: no group separators, no other digit shapes.
  return QString::number(value);
}

void SpinEdit::fixup(QString&) const {}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  // The window losing activation or a popup opening does not leave the field.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    emit Exited();
  }
  QSpinBox::focusOutEvent(event);  // clamps the text to the range
}

}  // namespace duovex
