#include "window/about_page.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/icons.h"
#include "ui/named_label.h"

namespace duovex {
namespace {

QLabel* WhiteLabel(const QString& name, const QString& text, QWidget* parent) {
  QLabel* label = NamedLabel(name, text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  return label;
}

}  // namespace

AboutPage::AboutPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet5"));

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setAutoFillBackground(true);
  QPalette black = panel->palette();
  black.setColor(QPalette::Window, Qt::black);
  panel->setPalette(black);

  const QPixmap picture = AboutPicture();
  auto* image = new QLabel(panel);
  image->setObjectName(QStringLiteral("Image3"));
  image->setPixmap(picture);
  image->setFixedSize(picture.size());

  // The project has no web address of its own yet, so the address label stays empty.
  auto* address = WhiteLabel(QStringLiteral("Label44"), QString(), panel);
  address->setAlignment(Qt::AlignCenter);

  // The version stands over the picture's right half.
  auto* version = WhiteLabel(QStringLiteral("Label45"), QStringLiteral("v 1.5.0"), image);
  version->adjustSize();
  version->move(picture.width() * 3 / 4 - version->width() / 2,
                picture.height() - version->height() - 12);

  // The 689-pixel picture leaves little room in the 713-pixel window: no side margins.
  auto* panel_layout = new QVBoxLayout(panel);
  panel_layout->setContentsMargins(0, 4, 0, 4);
  panel_layout->addStretch(1);
  panel_layout->addWidget(image, 0, Qt::AlignHCenter);
  panel_layout->addWidget(address);
  panel_layout->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(panel);
}

}  // namespace duovex
