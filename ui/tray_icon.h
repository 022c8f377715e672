#pragma once
// TextTrayIcon1: the notification-area icon. It shows a hint, either the application icon or a
// short text drawn as its picture, balloons, and reports a double click. Where the desktop has
// no system tray (many Linux desktops, every headless display) balloons go to a fallback that
// the window shows in its own area, and the owner must not hide the window to the tray.

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QSystemTrayIcon;

namespace duovex {

class TextTrayIcon : public QObject {
  Q_OBJECT

 public:
  // available: whether a system tray exists; the program passes
  // QSystemTrayIcon::isSystemTrayAvailable(), tests choose.
  TextTrayIcon(bool available, QObject* parent = nullptr);
  ~TextTrayIcon() override;

  bool available() const { return available_; }

  void SetHint(const QString& hint);
  void SetText(const QString& text, bool framed);
  void SetPicture();  // the application icon again
  void ShowBalloon(const QString& title, const QString& text);
  // Where balloons go without a system tray.
  void SetBalloonFallback(std::function<void(const QString&, const QString&)> fallback) {
    balloon_fallback_ = std::move(fallback);
  }

  const QString& hint() const { return hint_; }
  const QString& text() const { return text_; }  // empty while the application icon shows
  bool framed() const { return framed_; }
  QIcon icon() const { return icon_; }

 signals:
  void DoubleClicked();

 private:
  void ApplyIcon();

  bool available_;
  QSystemTrayIcon* tray_ = nullptr;  // only when available
  QString hint_;
  QString text_;
  bool framed_ = false;
  QIcon icon_;
  std::function<void(const QString&, const QString&)> balloon_fallback_;
};

}  // namespace duovex
