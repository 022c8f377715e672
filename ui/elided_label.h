#pragma once
// A label that keeps its whole text (what the window's services set and read back) but draws
// it elided in the middle when it is wider than the label, so a long path keeps both its root
// and its file name in view. The hint, set by whoever fills the label, shows it whole.

#include <QLabel>
#include <QString>

namespace duovex {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // What the label draws at its current width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

ElidedLabel* NamedElidedLabel(const QString& name, QWidget* parent);

}  // namespace duovex
