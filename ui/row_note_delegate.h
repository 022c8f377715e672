#pragma once
// Draws a list row as usual, then a dimmed note after its text (the Results list: the folders of
// the pair's files). The note is only drawn: the row's text, which the handlers and the command
// line read, stays as its owner wrote it.

#include <QStyledItemDelegate>
#include <functional>

namespace duovex {

class RowNoteDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  RowNoteDelegate(std::function<QString(int row)> note, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  std::function<QString(int row)> note_;
};

}  // namespace duovex
