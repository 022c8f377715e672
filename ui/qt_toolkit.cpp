#include "ui/qt_toolkit.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextDocument>
#include <algorithm>

#include "ui/desktop_services.h"
#include "ui/preview_box.h"
#include "ui/tray_icon.h"

namespace duovex {
namespace {

// The engine asks for message processing at every candidate test; pumping the event loop that
// often would cost more than the comparing, and 20 ms keeps the window fluid.
constexpr std::chrono::milliseconds kPumpInterval{20};

}  // namespace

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

QtToolkit::QtToolkit(DesktopServices& services) : services_(services) {}

void QtToolkit::Attach(QWidget* window, TextTrayIcon* tray) {
  window_ = window;
  tray_ = tray;
}

template <typename T>
T* QtToolkit::Find(Control control) const {
  if (!window_) return nullptr;
  return window_->findChild<T*>(ToQt(std::string(ControlName(control))));
}

QTabWidget* QtToolkit::Pages() const {
  if (!window_) return nullptr;
  return window_->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
}

PreviewBox* QtToolkit::Preview(Control image) const { return Find<PreviewBox>(image); }

void QtToolkit::ShowGauge(Control gauge, int progress, int maximum) {
  auto* bar = Find<QProgressBar>(gauge);
  if (!bar) return;
  // A progress bar with maximum 0 turns into a busy indicator; an empty gauge must stay empty.
  if (maximum <= 0) {
    bar->setRange(0, 1);
    bar->setValue(0);
  } else {
    bar->setRange(0, maximum);
    bar->setValue(std::clamp(progress, 0, maximum));
  }
  bar->repaint();
}

void QtToolkit::SetText(Control control, const std::string& text) {
  QWidget* widget = Find<QWidget>(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    // File names are data, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQt(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(ToQt(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQt(text));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    memo->setPlainText(ToQt(text));
  }
}

void QtToolkit::SetHint(Control control, const std::string& text) {
  if (QWidget* widget = Find<QWidget>(control)) widget->setToolTip(PlainToolTip(ToQt(text)));
}

void QtToolkit::AppendLog(const std::string& line) {
  auto* memo = Find<QPlainTextEdit>(Control::Memo1);
  if (!memo) return;
  // Appending a paragraph instead of rewriting the whole text keeps a long log cheap; the
  // visible result is the same.
  std::string_view text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  memo->appendPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

// The list box mirrors the engine's rows. Its signals are held while the engine changes it, so
// that only the user's own selections reach the window's handlers (and from there the rows).
void QtToolkit::ListClear() {
  auto* list = Find<QListWidget>(Control::ListBox1);
  if (!list) return;
  const QSignalBlocker hold(list);
  list->clear();
}

void QtToolkit::ListAdd(const std::string& line) {
  auto* list = Find<QListWidget>(Control::ListBox1);
  if (!list) return;
  const QSignalBlocker hold(list);
  list->addItem(ToQt(line));
}

void QtToolkit::ListDelete(int row) {
  auto* list = Find<QListWidget>(Control::ListBox1);
  if (!list || row < 0 || row >= list->count()) return;
  const QSignalBlocker hold(list);
  const bool was_selected = list->currentRow() == row && list->item(row)->isSelected();
  delete list->takeItem(row);
  // The list widget hands the selection on to the next row; the engine expects a deleted
  // selection to leave nothing selected.
  if (was_selected) {
    list->setCurrentRow(-1);
    list->clearSelection();
  }
}

void QtToolkit::ListSelect(int row) {
  auto* list = Find<QListWidget>(Control::ListBox1);
  if (!list) return;
  const QSignalBlocker hold(list);
  if (row < 0 || row >= list->count()) {
    list->setCurrentRow(-1);
    list->clearSelection();
  } else {
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
  }
}

void QtToolkit::SetEnabled(Control control, bool enabled) {
  QWidget* widget = Find<QWidget>(control);
  if (!widget) return;
  // A page is disabled through its tab, so the tab itself takes no clicks either.
  if (QTabWidget* pages = Pages()) {
    const int index = pages->indexOf(widget);
    if (index >= 0) {
      pages->setTabEnabled(index, enabled);
      return;
    }
  }
  widget->setEnabled(enabled);
}

void QtToolkit::SetActivePage(int page_index) {
  if (QTabWidget* pages = Pages()) pages->setCurrentIndex(page_index);
}

void QtToolkit::ProcessMessages() {
  const auto now = clock_();
  if (last_pump_ && now - *last_pump_ < kPumpInterval) return;
  last_pump_ = now;
  QCoreApplication::processEvents();
}

void QtToolkit::ReportError(const std::string& text) { services_.ShowError(window_, ToQt(text)); }

void QtToolkit::SetCaption(const std::string& caption) {
  const QString text = ToQt(caption);
  // The display name is the application title; a window title that ends with it is shown
  // unchanged by the platform, so the caption never reads "... - Duovex - Duovex".
  QGuiApplication::setApplicationDisplayName(text);
  if (window_) window_->setWindowTitle(text);
}

void QtToolkit::RestoreApplication() {
  if (window_ && window_->isMinimized()) window_->showNormal();
}

void QtToolkit::TrayHint(const std::string& text) {
  if (tray_) tray_->SetHint(ToQt(text));
}

void QtToolkit::TrayText(const std::string& text, bool framed) {
  if (tray_) tray_->SetText(ToQt(text), framed);
}

void QtToolkit::TrayPicture() {
  if (tray_) tray_->SetPicture();
}

void QtToolkit::TrayBalloon(const std::string& title, const std::string& text) {
  if (tray_) tray_->ShowBalloon(ToQt(title), ToQt(text));
}

void QtToolkit::ShowMainWindow() {
  if (!window_) return;
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

bool QtToolkit::Confirm(const std::string& message) {
  return services_.Confirm(window_, ToQt(message));
}

std::optional<std::string> QtToolkit::BrowseFolder(const std::string& title) {
  const std::optional<QString> folder = services_.BrowseFolder(window_, ToQt(title));
  if (!folder) return std::nullopt;
  return FromQt(*folder);
}

std::optional<std::string> QtToolkit::OpenFileBox(const std::string& filter,
                                                  const std::string& initial_folder) {
  const std::optional<QString> file =
      services_.OpenFile(window_, ToQt(filter), ToQt(initial_folder));
  if (!file) return std::nullopt;
  return FromQt(*file);
}

std::optional<std::string> QtToolkit::SaveFileBox(const std::string& filter,
                                                  const std::string& initial_folder) {
  const std::optional<QString> file =
      services_.SaveFile(window_, ToQt(filter), ToQt(initial_folder));
  if (!file) return std::nullopt;
  return FromQt(*file);
}

void QtToolkit::ShellOpen(const std::string& file, const std::string&) {
  services_.ShellOpen(ToQt(file));
}

void QtToolkit::SetProcessPriority(int priority_index) { services_.SetPriority(priority_index); }

void QtToolkit::PreviewClear(Control image) {
  if (PreviewBox* box = Preview(image)) box->PreviewClear();
}

void QtToolkit::PreviewDraw(Control image, const Bitmap& bitmap, Rect destination) {
  if (PreviewBox* box = Preview(image)) box->PreviewDraw(bitmap, destination);
}

void QtToolkit::PreviewFrame(Control image, Rect frame, FrameColour colour) {
  if (PreviewBox* box = Preview(image)) box->PreviewFrame(frame, colour);
}

void QtToolkit::PreviewUnavailable(Control image) {
  if (PreviewBox* box = Preview(image)) box->PreviewUnavailable();
}

}  // namespace duovex
