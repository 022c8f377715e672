#pragma once
// TForm1, the main window: the five pages in PageControl1, the tray icon, and the creation and
// destruction steps that move the settings into the controls and back.

#include <QWidget>
#include <memory>

#include "app/pipeline.h"

class QLabel;
class QTabWidget;

namespace duovex {

class AboutPage;
class Application;
class CompareWindow;
class FoldersPage;
class OptionsPage;
class ProcessPage;
class ResultsPage;
class SettingsAutosave;
class ShortcutsPage;
class TextTrayIcon;
class WindowEvents;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // tray_available: whether the desktop has a system tray (QSystemTrayIcon's answer in the
  // program; tests choose). The constructor runs FormCreate.
  TForm1(Application& app, WindowEvents& events, bool tray_available);
  ~TForm1() override;

  // Copies the controls' values into the settings and saves the folder lists (and the
  // settings with them, in one write). main calls it after the event loop, before the database
  // is closed; it runs once. Every change before it was saved as it happened.
  void FormDestroy();

  void TextTrayIcon1DblClick();

  QTabWidget& pages() const { return *pages_; }
  FoldersPage& folders_page() const { return *folders_; }
  OptionsPage& options_page() const { return *options_; }
  ProcessPage& process_page() const { return *process_; }
  ResultsPage& results_page() const { return *results_; }
  TextTrayIcon& tray() const { return *tray_; }
  // Made on first use; nullptr before.
  CompareWindow* compare_window() const { return compare_; }
  void OpenCompareWindow();
  // The "Keyboard shortcuts" page (F1 or ?), made on first use.
  void ShowShortcuts();
  ShortcutsPage* shortcuts_page() const { return shortcuts_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate();
  // FormDestroy steps 1-7: what only the controls hold, into the settings.
  void StoreControls();
  void ShowBalloonInWindow(const QString& title, const QString& text);
  void FitClientArea();
  void OnRunFinished(RunOutcome outcome);
  void CloseIfAsked();  // after a run or a bulk removal that a close stopped
  void OnRowsRemoved(int count);
  void OnRowsCleared();
  void InstallReviewKeys();
  // After a removal the keyboard goes back to the pairs (the list, or the groups where they
  // are shown), never stays on a button that would remove the next pair's file.
  void FocusPairs();

  Application& app_;
  WindowEvents& events_;
  QTabWidget* pages_;     // PageControl1
  FoldersPage* folders_;  // TabSheet1
  OptionsPage* options_;  // TabSheet6
  ProcessPage* process_;  // TabSheet3
  ResultsPage* results_;  // TabSheet4
  AboutPage* about_;      // TabSheet5
  QLabel* balloon_;       // balloon text where there is no system tray
  TextTrayIcon* tray_;    // TextTrayIcon1
  CompareWindow* compare_ = nullptr;
  SettingsAutosave* autosave_ = nullptr;
  ShortcutsPage* shortcuts_ = nullptr;
  bool close_after_run_ = false;
  bool destroyed_ = false;
};

}  // namespace duovex
