/*
 * Paints a shortened form of the text while text() still returns the whole. ShownText and
 * paintEvent compute the same area inside the margins, so the reported text is the drawn one.
 */
#include "ui/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace duovex {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

QString ElidedLabel::ShownText() const {
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // visualAlignment swaps left and right in right-to-left layouts.
  style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                        palette(), isEnabled(), ShownText(), foregroundRole());
}

ElidedLabel* NamedElidedLabel(const QString& name, QWidget* parent) {
  auto* label = new ElidedLabel(parent);
  label->setObjectName(name);
  return label;
}

}  // namespace duovex
