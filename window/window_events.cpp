#include "window/window_events.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <algorithm>

#include "ui/desktop_services.h"
#include "ui/qt_text.h"
#include "ui/tray_icon.h"
#include "window/main_window.h"
#include "window/process_page.h"
#include "window/results_page.h"

namespace duovex {
namespace {

// The engine asks for message processing at every candidate test; pumping the event loop that
// often would cost more than the comparing, and 20 ms keeps the window fluid.
constexpr std::chrono::milliseconds kPumpInterval{20};

Control GaugeOf(Phase phase) {
  switch (phase) {
    case Phase::kFileList: return Control::Gauge1;
    case Phase::kLoading: return Control::Gauge2;
    case Phase::kComparing: return Control::Gauge3;
    case Phase::kResults: return Control::Gauge4;
    case Phase::kOptimizing: return Control::Gauge6;
  }
  return Control::Gauge1;
}

}  // namespace

WindowEvents::WindowEvents(DesktopServices& services) : services_(services) {}

void WindowEvents::Attach(TForm1* window, TextTrayIcon* tray) {
  window_ = window;
  tray_ = tray;
}

template <typename T>
T* WindowEvents::Find(Control control) const {
  if (!window_) return nullptr;
  return window_->findChild<T*>(ToQt(std::string(ControlName(control))));
}

QTabWidget* WindowEvents::Pages() const {
  if (!window_) return nullptr;
  return &window_->pages();
}

void WindowEvents::ShowGauge(Control gauge, int progress, int maximum) {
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

void WindowEvents::SetText(Control control, const std::string& text) {
  QWidget* widget = Find<QWidget>(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    // File names are data, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQt(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(ToQt(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQt(text));
  }
}

void WindowEvents::StepStarted(Step step) {
  SetText(Control::Label9, OperationText(step));
  if (const std::optional<CaptionText> caption = CaptionOf(step)) ShowCaption(*caption);
}

void WindowEvents::Progress(const ProgressEvent& event) {
  ShowGauge(GaugeOf(event.phase), event.done, event.total);
  if (event.phase == Phase::kLoading && window_) {
    window_->process_page().OnLoadingProgress(event.done, event.total);
  }
  if (const std::optional<std::string> text = OperationText(event)) SetText(Control::Label9, *text);
  if (const std::optional<CaptionText> caption = CaptionOf(event)) ShowCaption(*caption);
}

void WindowEvents::LogLine(const std::string& line) {
  auto* memo = Find<QPlainTextEdit>(Control::Memo1);
  if (!memo) return;
  // Appending a paragraph instead of rewriting the whole text keeps a long log cheap; the
  // visible result is the same.
  std::string_view text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  memo->appendPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

// A run and a results file lock the pages that could change what they work on and the start
// button; auto delete locks every page but the About page.
void WindowEvents::SetPagesEnabled(Activity activity, bool enabled) {
  if (activity == Activity::kAutoDelete) {
    for (Control page :
         {Control::TabSheet1, Control::TabSheet6, Control::TabSheet3, Control::TabSheet4}) {
      SetEnabled(page, enabled);
    }
    return;
  }
  if (!enabled) SetEnabled(Control::BitBtn9, false);
  for (Control page : {Control::TabSheet1, Control::TabSheet6, Control::TabSheet4}) {
    SetEnabled(page, enabled);
  }
  if (enabled) SetEnabled(Control::BitBtn9, true);
}

void WindowEvents::Busy(Activity activity) {
  SetPagesEnabled(activity, false);
  if (activity == Activity::kScan) SetEnabled(Control::BitBtnStop, true);
  // A results file is read with the Process page's gauges in view.
  if (activity == Activity::kLoadResults) SetActivePage(kProcessPage);
}

void WindowEvents::Idle(Activity activity) {
  SetPagesEnabled(activity, true);
  if (activity != Activity::kLoadResults) SetActivePage(kResultsPage);
}

void WindowEvents::RunEnded(RunOutcome outcome) {
  SetEnabled(Control::BitBtnStop, false);
  ShowCaption(CaptionOf(outcome));
  ShowMainWindow();
  if (window_ && window_->isMinimized()) window_->showNormal();
}

void WindowEvents::Failed(const std::string& text) { ReportError(text); }

void WindowEvents::ResultsReady(std::int64_t pairs) {
  const BalloonText balloon = ResultsBalloon(pairs);
  if (tray_) tray_->ShowBalloon(ToQt(balloon.title), ToQt(balloon.text));
}

void WindowEvents::RowsChanged(const ResultRows& rows, RowsChange change, int row) {
  if (window_) window_->results_page().RowsChanged(rows, change, row);
}

void WindowEvents::RemovalProgress(int done, int total) {
  if (window_) window_->results_page().ShowRemovalProgress(done, total);
}

void WindowEvents::PairToShow(int row) {
  if (window_) window_->results_page().ShowPairOfRow(row);
}

void WindowEvents::DatabaseSize(std::int64_t bytes) {
  SetText(Control::Label54, DatabaseSizeText(bytes));
}

void WindowEvents::ProcessMessages() {
  const auto now = clock_();
  if (last_pump_ && now - *last_pump_ < kPumpInterval) return;
  last_pump_ = now;
  QCoreApplication::processEvents();
}

void WindowEvents::ShowCaption(const CaptionText& caption) {
  const std::string text = WindowCaption(caption);
  const QString title = ToQt(text);
  // The display name is the application title; a window title that ends with it is shown
  // unchanged by the platform, so the caption never reads "... - Duovex - Duovex".
  QGuiApplication::setApplicationDisplayName(title);
  if (window_) window_->setWindowTitle(title);
  if (!tray_) return;
  tray_->SetHint(title);
  if (caption.tray_text.empty()) {
    tray_->SetPicture();
  } else {
    tray_->SetText(ToQt(caption.tray_text), true);
  }
}

void WindowEvents::SetEnabled(Control control, bool enabled) {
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

void WindowEvents::SetActivePage(int page_index) {
  if (QTabWidget* pages = Pages()) pages->setCurrentIndex(page_index);
}

void WindowEvents::ShowMainWindow() {
  if (!window_) return;
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void WindowEvents::ReportError(const std::string& text) {
  services_.ShowError(window_, ToQt(text));
}

bool WindowEvents::Confirm(const std::string& message) {
  return services_.Confirm(window_, ToQt(message));
}

bool WindowEvents::ReviewRemovals(const std::string& question, RemovalPlan& plan) {
  return services_.ReviewRemovals(window_, ToQt(question), plan);
}

std::optional<std::string> WindowEvents::BrowseFolder(const std::string& title) {
  const std::optional<QString> folder = services_.BrowseFolder(window_, ToQt(title));
  if (!folder) return std::nullopt;
  return FromQt(*folder);
}

std::optional<std::string> WindowEvents::OpenFileBox(const std::string& filter,
                                                     const std::string& initial_folder) {
  const std::optional<QString> file =
      services_.OpenFile(window_, ToQt(filter), ToQt(initial_folder));
  if (!file) return std::nullopt;
  return FromQt(*file);
}

std::optional<std::string> WindowEvents::SaveFileBox(const std::string& filter,
                                                     const std::string& initial_folder) {
  const std::optional<QString> file =
      services_.SaveFile(window_, ToQt(filter), ToQt(initial_folder));
  if (!file) return std::nullopt;
  return FromQt(*file);
}

void WindowEvents::ShellOpen(const std::string& file) { services_.ShellOpen(ToQt(file)); }

void WindowEvents::SetProcessPriority(int priority_index) { services_.SetPriority(priority_index); }

}  // namespace duovex
