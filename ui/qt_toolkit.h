#pragma once
// The toolkit services over Qt widgets. The engine names controls; this finds the widget with
// that object name under the main window (TForm1) and drives it. Questions and operating-system
// services go through DesktopServices, the tray through TextTrayIcon.
//
// The toolkit exists before the window (the engine is started first), so calls that arrive
// before Attach find no widget and do nothing; an error report still shows its message box.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "core/toolkit.h"

class QTabWidget;

namespace duovex {

class DesktopServices;
class PreviewBox;
class TextTrayIcon;

class QtToolkit : public Toolkit {
 public:
  explicit QtToolkit(DesktopServices& services);

  // window: the main window holding every control by object name, PageControl1 among them.
  void Attach(QWidget* window, TextTrayIcon* tray);
  DesktopServices& services() { return services_; }
  // The clock of the message-processing throttle; tests step it by hand.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  void ShowGauge(Control gauge, int progress, int maximum) override;
  void SetText(Control control, const std::string& text) override;
  void SetHint(Control control, const std::string& text) override;
  void AppendLog(const std::string& line) override;
  void ListClear() override;
  void ListAdd(const std::string& line) override;
  void ListDelete(int row) override;
  void ListSelect(int row) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetActivePage(int page_index) override;
  void ProcessMessages() override;
  void ReportError(const std::string& text) override;
  void SetCaption(const std::string& caption) override;
  void RestoreApplication() override;
  void TrayHint(const std::string& text) override;
  void TrayText(const std::string& text, bool framed) override;
  void TrayPicture() override;
  void TrayBalloon(const std::string& title, const std::string& text) override;
  void ShowMainWindow() override;
  bool Confirm(const std::string& message) override;
  std::optional<std::string> BrowseFolder(const std::string& title) override;
  std::optional<std::string> OpenFileBox(const std::string& filter,
                                         const std::string& initial_folder) override;
  std::optional<std::string> SaveFileBox(const std::string& filter,
                                         const std::string& initial_folder) override;
  void ShellOpen(const std::string& file, const std::string& working_folder) override;
  void SetProcessPriority(int priority_index) override;
  void PreviewClear(Control image) override;
  void PreviewDraw(Control image, const Bitmap& bitmap, Rect destination) override;
  void PreviewFrame(Control image, Rect frame, FrameColour colour) override;
  void PreviewUnavailable(Control image) override;

 private:
  template <typename T>
  T* Find(Control control) const;
  QTabWidget* Pages() const;
  PreviewBox* Preview(Control image) const;

  DesktopServices& services_;
  QPointer<QWidget> window_;
  TextTrayIcon* tray_ = nullptr;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::optional<std::chrono::steady_clock::time_point> last_pump_;
};

// Engine text (UTF-8 bytes as the file system gave them) to Qt and back.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// A tooltip that shows its text as typed, even a path that looks like markup.
QString PlainToolTip(const QString& text);

}  // namespace duovex
