#pragma once
// The window's side of the engine's events: each event becomes what the main window (TForm1)
// shows, its widgets found by their form names. Questions and operating-system services go
// through DesktopServices, the one seam of the window's dialogs; the tray through TextTrayIcon.
//
// The observer exists before the window (the engine is started first), so events that arrive
// before Attach find no widget and do nothing; an error report still shows its message box.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/status_texts.h"
#include "core/run_observer.h"
#include "results/removal_plan.h"
#include "window/controls.h"

class QTabWidget;

namespace duovex {

class DesktopServices;
class TForm1;
class TextTrayIcon;

class WindowEvents : public RunObserver {
 public:
  explicit WindowEvents(DesktopServices& services);

  void Attach(TForm1* window, TextTrayIcon* tray);
  DesktopServices& services() { return services_; }
  // The clock of the message-processing throttle; tests step it by hand.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // --- The engine's events.
  void StepStarted(Step step) override;
  void Progress(const ProgressEvent& event) override;
  void LogLine(const std::string& line) override;
  void Busy(Activity activity) override;
  void Idle(Activity activity) override;
  void RunEnded(RunOutcome outcome) override;
  void Failed(const std::string& text) override;
  void ResultsReady(std::int64_t pairs) override;
  void RowsChanged(const ResultRows& rows, RowsChange change, int row) override;
  void RemovalProgress(int done, int total) override;
  void PairToShow(int row) override;
  void DatabaseSize(std::int64_t bytes) override;
  void ProcessMessages() override;

  // --- What the window's handlers use.
  void ShowCaption(const CaptionText& caption);
  void SetEnabled(Control control, bool enabled);
  void SetActivePage(int page_index);
  void ShowMainWindow();
  // An error that escaped a command: shown with its text, then the program goes on.
  void ReportError(const std::string& text);
  bool Confirm(const std::string& message);  // true only for Yes
  // A removal's confirmation with its plan, which the user may narrow (DesktopServices).
  bool ReviewRemovals(const std::string& question, RemovalPlan& plan);
  std::optional<std::string> BrowseFolder(const std::string& title);
  std::optional<std::string> OpenFileBox(const std::string& filter,
                                         const std::string& initial_folder);
  std::optional<std::string> SaveFileBox(const std::string& filter,
                                         const std::string& initial_folder);
  void ShellOpen(const std::string& file);
  void SetProcessPriority(int priority_index);  // 0 idle, 1 normal, 2 high

 private:
  template <typename T>
  T* Find(Control control) const;
  QTabWidget* Pages() const;
  void SetText(Control control, const std::string& text);
  void ShowGauge(Control gauge, int progress, int maximum);
  void SetPagesEnabled(Activity activity, bool enabled);

  DesktopServices& services_;
  QPointer<TForm1> window_;
  TextTrayIcon* tray_ = nullptr;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::optional<std::chrono::steady_clock::time_point> last_pump_;
};

inline constexpr const char* kResultsFileFilter = "Results files (*.RSL)|*.RSL";
inline constexpr const char* kBundleFileFilter = "Fingerprint bundles (*.dvb)|*.dvb";

}  // namespace duovex
