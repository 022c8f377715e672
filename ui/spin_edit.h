#pragma once
// A numeric field of the Options page (SpinEdit4, SpinEdit5, SpinEdit6). The field accepts any
// integer text up to its length limit while it is being typed; text that is no number (an empty
// field, a lone sign) counts as the minimum. The value is always kept inside the range, so the
// settings bound to it never see an out-of-range number, not even for a moment; the text is
// clamped to the range when the user leaves the field. valueChanged is the change handler's
// signal and fires for the user's and the program's changes alike.

#include <QSpinBox>

namespace duovex {

class SpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  SpinEdit(int minimum, int maximum, int max_length, QWidget* parent = nullptr);

  // The field's text as it stands (while typing, before the range is applied).
  QString FieldText() const;
  // Replaces the text as typing would, so the value follows it.
  void SetFieldText(const QString& text);

 signals:
  // Focus moved to another control of the window. Emitted before the text is clamped, so an
  // exit handler still sees what was typed.
  void Exited();

 protected:
  QValidator::State validate(QString& text, int& position) const override;
  int valueFromText(const QString& text) const override;
  QString textFromValue(int value) const override;
  void fixup(QString& text) const override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace duovex
