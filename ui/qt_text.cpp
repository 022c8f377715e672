#include "ui/qt_text.h"

#include <QTextDocument>

namespace duovex {

QString PlainToolTip(const QString& text) {
  // Tooltips render anything that looks like markup; a path such as "<b>" must show as typed.
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

QString ToQt(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace duovex
