/*
 * Lets the base delegate paint the row, then asks the callback for that row's note and draws it in
 * the space right of the text.
 */
#include "ui/row_note_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace duovex {

RowNoteDelegate::RowNoteDelegate(std::function<QString(int row)> note, QObject* parent)
    : QStyledItemDelegate(parent), note_(std::move(note)) {}

void RowNoteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const QString note = note_ ? note_(index.row()) : QString();
  if (note.isEmpty()) return;

  QStyleOptionViewItem item = option;
  // Fills in the row's text and font, which the measurements below need.
  initStyleOption(&item, index);
  const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
  const QFontMetrics metrics(item.font);
  // The style pads the text by its focus frame's margin on each side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
  const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 3;
  // With a text area 300 wide, margin 3, text 120 and gap 12, the note starts 135 in and has 162
  // left.
  QRect note_rect =
      text_rect.adjusted(margin + metrics.horizontalAdvance(item.text) + gap, 0, -margin, 0);
  // A note cut to a few letters says nothing: then none is drawn.
  if (note_rect.width() < metrics.horizontalAdvance(note.left(4) + QStringLiteral("..."))) return;

  const bool selected = item.state & QStyle::State_Selected;
  QColor colour = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  // Partial opacity dims the note against both the normal and the highlighted background.
  colour.setAlphaF(0.55f);
  // The view goes on using this painter, so the font and pen are put back afterwards.
  painter->save();
  painter->setFont(item.font);
  painter->setPen(colour);
  painter->drawText(note_rect, Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(note, Qt::ElideRight, note_rect.width()));
  painter->restore();
}

}  // namespace duovex
