#pragma once
// The "Keyboard shortcuts" page (F1 or ?): every key of window/review_keys.h by the place it
// works in, written from that table.

#include <QDialog>

namespace duovex {

class ShortcutsPage : public QDialog {
  Q_OBJECT

 public:
  explicit ShortcutsPage(QWidget* parent = nullptr);

  // The page's text, as plain lines "place: keys - what", for a reader that is not a screen.
  static QString PlainText();
};

}  // namespace duovex
