/*
 * Builds the dialog around one rich-text label and gives the same content to assistive readers as
 * plain text. Both forms come from ReviewKeyTable(), walked once for each entry of kPlaces, so
 * they list the same keys in the same order. A change to the grouping or filtering in one loop
 * needs the same change in the other.
 */
#include "window/shortcuts_page.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "window/review_keys.h"

namespace duovex {
namespace {

// The order here is the order of the sections. A row whose place is missing from this array
// appears in neither form.
constexpr KeyPlace kPlaces[] = {KeyPlace::kResultsList, KeyPlace::kCompareWindow,
                                KeyPlace::kEverywhere};

QString TableHtml() {
  QString html = QStringLiteral("<table cellspacing='0' cellpadding='3'>");
  for (const KeyPlace place : kPlaces) {
    // Each place's heading set off from the rows above it.
    html += QStringLiteral("<tr><td colspan='2' style='padding-top:8px'><b>%1</b></td></tr>")
                .arg(QString::fromLatin1(KeyPlaceName(place)).toHtmlEscaped());
    for (const ReviewKey& row : ReviewKeyTable()) {
      if (row.place != place) continue;
      // Key texts are escaped because a character such as < or & would otherwise be read as markup
      // by the rich-text label.
      html += QStringLiteral("<tr><td style='padding-right:16px'><tt>%1</tt></td><td>%2</td></tr>")
                  .arg(QString::fromLatin1(row.keys_text).toHtmlEscaped(),
                       QString::fromLatin1(row.what).toHtmlEscaped());
    }
  }
  return html + QStringLiteral("</table>");
}

}  // namespace

ShortcutsPage::ShortcutsPage(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShortcutsPage"));
  setWindowTitle(QStringLiteral("Keyboard shortcuts"));
  auto* table = new QLabel(TableHtml(), this);
  table->setObjectName(QStringLiteral("ShortcutsTable"));
  table->setTextFormat(Qt::RichText);
  table->setAccessibleDescription(PlainText());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role in a QDialogButtonBox, so a click arrives as rejected, not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  layout->addWidget(buttons);
}

QString ShortcutsPage::PlainText() {
  QStringList lines;
  for (const KeyPlace place : kPlaces) {
    for (const ReviewKey& row : ReviewKeyTable()) {
      if (row.place != place) continue;
      // One arg() call takes all three values, so a % sequence inside a text is not itself
      // substituted.
      lines << QStringLiteral("%1: %2 - %3")
                   .arg(QString::fromLatin1(KeyPlaceName(place)),
                        QString::fromLatin1(row.keys_text), QString::fromLatin1(row.what));
    }
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace duovex
