/*
 * Keeps the hint, text, frame flag and icon of a tray entry and passes the hint and icon on to a
 * QSystemTrayIcon, which exists only if the constructor was told a tray is available. Without it
 * the setters still record their state, and balloons go to the fallback callback if there is one.
 */
#include "ui/tray_icon.h"

#include <QSystemTrayIcon>

#include "ui/icons.h"

namespace duovex {

namespace {
constexpr int kBalloonMs = 10000;
}

TextTrayIcon::TextTrayIcon(bool available, QObject* parent)
    : QObject(parent), available_(available) {
  setObjectName(QStringLiteral("TextTrayIcon1"));
  if (available_) {
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::DoubleClick) emit DoubleClicked();
            });
  }
  // The icon starts with the hint "Duovex" and a framed picture; the window then gives it the
  // application icon.
  hint_ = QStringLiteral("Duovex");
  framed_ = true;
  icon_ = QIcon(TrayTextPixmap(QString(), true));
  // The icon is set before show, because Qt warns about a tray icon shown without one.
  ApplyIcon();
  if (tray_) {
    tray_->setToolTip(hint_);
    tray_->show();
  }
}

TextTrayIcon::~TextTrayIcon() = default;

void TextTrayIcon::SetHint(const QString& hint) {
  hint_ = hint;
  if (tray_) tray_->setToolTip(hint_);
}

void TextTrayIcon::SetText(const QString& text, bool framed) {
  text_ = text;
  framed_ = framed;
  icon_ = QIcon(TrayTextPixmap(text, framed));
  ApplyIcon();
}

void TextTrayIcon::SetPicture() {
  // Text and frame are reset so that the recorded state matches the picture.
  text_.clear();
  framed_ = false;
  icon_ = ApplicationIcon();
  ApplyIcon();
}

void TextTrayIcon::ShowBalloon(const QString& title, const QString& text) {
  // The fallback also serves a tray that cannot show messages.
  if (tray_ && QSystemTrayIcon::supportsMessages()) {
    tray_->showMessage(title, text, QSystemTrayIcon::Information, kBalloonMs);
  } else if (balloon_fallback_) {
    balloon_fallback_(title, text);
  }
}

void TextTrayIcon::ApplyIcon() {
  if (tray_) tray_->setIcon(icon_);
}

}  // namespace duovex
