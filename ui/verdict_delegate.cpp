#include "ui/verdict_delegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace duovex {

VerdictDelegate::VerdictDelegate(std::function<QString(int row)> note, int tag_role, int tone_role,
                                 QObject* parent)
    : RowNoteDelegate(std::move(note), parent), tag_role_(tag_role), tone_role_(tone_role) {}

QColor VerdictDelegate::ToneColour(int tone) {
  // Green for copies, blue for a changed copy, grey for similar, amber for a warning, purple
  // for a RAW and its own JPEG.
  switch (tone) {
    case 0: return {46, 125, 50};
    case 1: return {85, 139, 47};
    case 2: return {21, 101, 192};
    case 3: return {97, 97, 97};
    case 5: return {106, 27, 154};  // one shot in two files, which removals leave alone
    default: return {191, 110, 0};
  }
}

void VerdictDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const QString tag = index.data(tag_role_).toString();
  if (tag.isEmpty()) {
    RowNoteDelegate::paint(painter, option, index);
    return;
  }
  const QFontMetrics metrics(option.font);
  // At the right end of what the view shows of the row (a long row scrolls sideways).
  QStyleOptionViewItem shown = option;
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
    shown.rect.setRight(std::min(option.rect.right(), view->viewport()->width() - 1));
  }
  const int pad = metrics.horizontalAdvance(QLatin1Char(' '));
  const int width = metrics.horizontalAdvance(tag) + 2 * pad;
  // A row too narrow for a few letters of its text and the tag shows the text alone.
  if (shown.rect.width() < width + 8 * metrics.averageCharWidth()) {
    RowNoteDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem rest = option;
  rest.rect.setRight(shown.rect.right() - width - pad);
  // The selection's band still spans the whole row.
  if (option.state & QStyle::State_Selected) {
    painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
  }
  RowNoteDelegate::paint(painter, rest, index);

  const QRect box(shown.rect.right() - width - pad / 2, option.rect.top() + 1, width,
                  option.rect.height() - 2);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(box), 3, 3);
  painter->fillPath(path, ToneColour(index.data(tone_role_).toInt()));
  painter->setPen(Qt::white);
  painter->setFont(option.font);
  painter->drawText(box, Qt::AlignCenter, tag);
  painter->restore();
}

}  // namespace duovex
