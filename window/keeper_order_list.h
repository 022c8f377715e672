#pragma once
// The keeper rules' order as a list the person arranges: each rule a ticked (used) or unticked
// row, moved with Up and Down or by dragging. Protected folders always decide first and name
// order always last, so neither is listed. Reads and writes the KeeperRules text (rule names,
// blank-separated), so Options.ini and the command line read the order as before.

#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace duovex {

class KeeperOrderList : public QWidget {
  Q_OBJECT

 public:
  explicit KeeperOrderList(QWidget* parent = nullptr);

  // Shows the order a KeeperRules text names: its rules ticked in its order, the rules it leaves
  // out unticked below them. Empty text, or text naming an unknown rule, shows the default order
  // all ticked; the text itself is then kept until the person changes the list.
  void SetText(const QString& text);
  // The ticked rules in order, blank-separated; what SetText was given when nothing moved.
  QString Text() const { return text_; }

  // Moves the current row one place up or down (no effect at either end).
  void MoveCurrent(int step);

 signals:
  void TextChanged(const QString& text);

 private:
  void ListChanged();
  void UpdateButtons();

  QListWidget* list_;
  QPushButton* up_;
  QPushButton* down_;
  QString text_;
  bool filling_ = false;
};

}  // namespace duovex
