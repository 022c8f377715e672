#include "window/main_window.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/application.h"
#include "core/status.h"
#include "decisions/decision.h"
#include "ui/icons.h"
#include "ui/qt_text.h"
#include "ui/tray_icon.h"
#include "window/about_page.h"
#include "window/compare_window.h"
#include "window/decision_bar.h"
#include "window/folders_page.h"
#include "window/group_view.h"
#include "window/options_page.h"
#include "window/process_page.h"
#include "window/results_page.h"
#include "window/review_keys.h"
#include "window/settings_autosave.h"
#include "window/shortcuts_page.h"
#include "window/window_events.h"
#include "window/window_geometry.h"

namespace duovex {
namespace {

constexpr int kClientWidth = 713;
constexpr int kClientHeight = 456;

}  // namespace

TForm1::TForm1(Application& app, WindowEvents& events, bool tray_available)
    : QWidget(nullptr), app_(app), events_(events) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Duovex"));
  setWindowIcon(ApplicationIcon());
  // The default size is also the least; a larger window gives its room to the previews.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  folders_ = new FoldersPage(app_, pages_);
  options_ = new OptionsPage(app_, events_, pages_);
  process_ = new ProcessPage(app_, pages_);
  results_ = new ResultsPage(app_, events_, pages_);
  about_ = new AboutPage(pages_);
  // Page index = icon index.
  pages_->addTab(folders_, PageIcon(kFoldersPage), QStringLiteral("Folders"));
  pages_->addTab(options_, PageIcon(kOptionsPage), QStringLiteral("Options"));
  pages_->addTab(process_, PageIcon(kProcessPage), QStringLiteral("Process"));
  pages_->addTab(results_, PageIcon(kResultsPage), QStringLiteral("Results"));
  pages_->addTab(about_, PageIcon(kAboutPage), QStringLiteral("About"));

  balloon_ = new QLabel(pages_);
  balloon_->setObjectName(QStringLiteral("BalloonText"));
  balloon_->setTextFormat(Qt::PlainText);
  pages_->setCornerWidget(balloon_, Qt::TopRightCorner);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);

  tray_ = new TextTrayIcon(tray_available, this);
  tray_->SetBalloonFallback(
      [this](const QString& title, const QString& text) { ShowBalloonInWindow(title, text); });
  connect(tray_, &TextTrayIcon::DoubleClicked, this, &TForm1::TextTrayIcon1DblClick);
  connect(process_, &ProcessPage::RunFinished, this, &TForm1::OnRunFinished);
  connect(results_, &ResultsPage::RemovalFinished, this, &TForm1::CloseIfAsked);
  connect(results_, &ResultsPage::RemovalFinished, this,
          [this] { process_->ShowRemovalSpace(app_.last_removal_space); });
  // A single Delete: its rows leave while the removal is still being finished, so the space is
  // read once the handler is done (bulk removals say it at their end).
  connect(results_, &ResultsPage::RowsRemoved, this, [this] {
    if (results_->removing()) return;
    QTimer::singleShot(0, this, [this] { process_->ShowRemovalSpace(app_.last_removal_space); });
  });
  connect(results_, &ResultsPage::RowsRemoved, this, &TForm1::OnRowsRemoved);
  connect(results_, &ResultsPage::RowsRestored, this, &TForm1::OnRowsRemoved);
  connect(results_, &ResultsPage::RowsCleared, this, &TForm1::OnRowsCleared);
  connect(results_, &ResultsPage::CompareRequested, this, &TForm1::OpenCompareWindow);

  InstallReviewKeys();

  events_.Attach(this, tray_);
  FitClientArea();
  FormCreate();
  // The size and place the window had when it was last closed or moved.
  RestoreWindowGeometry(*this, app_.data_folder());
  // From here on each change the user makes is saved as it happens; what FormCreate put into
  // the controls is the file as it was.
  autosave_ = new SettingsAutosave(app_, *this, [this] { StoreControls(); });
  autosave_->Watch(*folders_);
  autosave_->Watch(*options_);
}

TForm1::~TForm1() {
  // The engine outlives the window; it must not reach widgets that are going away.
  events_.Attach(nullptr, nullptr);
}

void TForm1::FitClientArea() {
  // The client area is 713 x 456; when the desktop's font needs more room, grow as little as
  // needed rather than clip a caption. That size is the least and the first.
  const QSize needed = layout()->totalMinimumSize();
  const QSize least(std::max(kClientWidth, needed.width()),
                    std::max(kClientHeight, needed.height()));
  setMinimumSize(least);
  resize(least);
}

// Every pixel beyond the least size goes to the previews, so at that size each control stands
// where it always did.
void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  results_->SetExtraRoom(size() - minimumSize());
}

void TForm1::FormCreate() {
  folders_->LoadFolderLists();            // step 1
  options_->ShowSettings();               // steps 2, 4-7, 9-12, 16-18
  pages_->setCurrentIndex(kFoldersPage);  // step 3
  folders_->OpenAt(FoldersPage::StartFolder(app_.settings.DefDir, app_.exe_folder()));  // step 8
  // Step 13: the engine's progress texts reach the caption and the tray through the events
  // (window/window_events.h) from the start.
  tray_->SetPicture();  // step 14
  // Step 15: the file boxes take the results-file filter and the executable folder from their
  // callers at every use (kResultsFileFilter, Application::exe_folder).
}

void TForm1::StoreControls() {
  options_->StoreSettings();                          // steps 1-4, 6, 7
  app_.settings.DefDir = folders_->SelectedFolder();  // step 5
}

void TForm1::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Steps 1-7, then step 8 with the settings in the same write: the file the saves at the end
  // of a run have always left (the lists, then the settings), written over the file as it was
  // found, so the saves made while the program ran leave no trace of their own.
  autosave_->SaveNow();
}

void TForm1::TextTrayIcon1DblClick() { events_.ShowMainWindow(); }

void TForm1::ShowBalloonInWindow(const QString& title, const QString& text) {
  // Without a tray a balloon would go unseen; the tab bar's corner is visible on every page and
  // no phase writes over it.
  balloon_->setText(text);
  balloon_->setToolTip(title);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing during a bulk removal stops it after the current file (the journal holds every
  // file removed so far) and then closes, so the process never goes on without its window.
  if (process_->running() || results_->removing()) {
    // Closing during a run stops it after the current file; the window closes once the start
    // command has returned, so shut-down saves the database and the settings as usual.
    app_.status.RequestCancel();
    close_after_run_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

namespace {

QString CountText(int count) {
  return count == 0 ? QStringLiteral("No duplicates found")
                    : QStringLiteral("%1 duplicates found").arg(count);
}

bool IsCountText(const QString& text) {
  const QRegularExpression count(QStringLiteral("^(\\d+|No) duplicates found$"));
  return count.match(text).hasMatch();
}

}  // namespace

void TForm1::InstallReviewKeys() {
  auto* keys = new ReviewKeys(
      KeyPlace::kResultsList,
      [this](ReviewAction action) {
        switch (action) {
          // The Delete buttons' own path: a disabled button does nothing, and whatever the
          // button asks is asked.
          case ReviewAction::kRemoveFocused: results_->delete_button(2)->click(); return true;
          case ReviewAction::kRemoveOther: results_->delete_button(1)->click(); return true;
          case ReviewAction::kCompare: OpenCompareWindow(); return true;
          case ReviewAction::kShowShortcuts: ShowShortcuts(); return true;
          default: return false;
        }
      },
      this);
  keys->Watch(*results_->list_view());
  for (const ReviewKey& row : ReviewKeyTable()) {
    if (row.place != KeyPlace::kEverywhere || row.action != ReviewAction::kShowShortcuts) continue;
    for (const QKeyCombination& combination : row.keys) {
      if (combination.toCombined() == 0) break;
      auto* shortcut = new QShortcut(QKeySequence(combination), this);
      shortcut->setContext(Qt::WindowShortcut);
      connect(shortcut, &QShortcut::activated, this, &TForm1::ShowShortcuts);
    }
  }
  // Connected after the page's own handlers: the removal has happened when the focus moves.
  for (int side = 1; side <= 2; ++side) {
    connect(results_->delete_button(side), &QPushButton::clicked, this, &TForm1::FocusPairs);
  }
  connect(results_, &ResultsPage::RemovalFinished, this, &TForm1::FocusPairs);
  connect(&results_->decision_bar(), &DecisionBar::Pressed, this, &TForm1::FocusPairs);
}

void TForm1::FocusPairs() {
  QWidget* pairs = results_->list_view();
  if (!pairs->isVisible()) pairs = &results_->group_view();
  pairs->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowShortcuts() {
  if (!shortcuts_) shortcuts_ = new ShortcutsPage(this);
  shortcuts_->show();
  shortcuts_->raise();
  shortcuts_->activateWindow();
}

void TForm1::OpenCompareWindow() {
  if (app_.sets.rows.Selected() < 0) return;
  if (!compare_) {
    compare_ = new CompareWindow(
        app_,
        {.go_to_row = [this](int row) { results_->GoToRow(row); },
         .remove = [this](int side) { results_->delete_button(side)->click(); },
         .can_remove = [this](int side) { return results_->delete_button(side)->isEnabled(); },
         .undo = [this] { results_->UndoLatestClick(); },
         .decide =
             [this](DecisionKind kind) { results_->decision_bar().DecideOnSelectedRow(kind); },
         .show_shortcuts = [this] { ShowShortcuts(); }},
        this);
  }
  compare_->ShowSelected();
  compare_->show();
  compare_->raise();
  compare_->activateWindow();
}

// The count the last run or results file announced stays true while the user removes files.
void TForm1::OnRowsRemoved(int count) {
  if (compare_ && compare_->isVisible()) compare_->ShowSelected();
  if (IsCountText(balloon_->text())) balloon_->setText(CountText(count));
  if (tray_->available()) {
    tray_->SetHint(CountText(count) + QStringLiteral(" - ") + QString::fromLatin1(kProgramName));
  }
}

// A new run or results file: the old count no longer holds until the new one is announced.
void TForm1::OnRowsCleared() {
  if (compare_ && compare_->isVisible()) compare_->ShowSelected();
  if (IsCountText(balloon_->text())) balloon_->clear();
}

void TForm1::OnRunFinished(RunOutcome outcome) {
  if (outcome == RunOutcome::kStopped) results_->ShowRunStopped();
  CloseIfAsked();
}

void TForm1::CloseIfAsked() {
  if (!close_after_run_) return;
  close_after_run_ = false;
  close();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // Hiding is only safe with a tray icon to bring the window back; without one the window
  // stays an ordinary minimised window.
  if (tray_->available()) QTimer::singleShot(0, this, [this] { hide(); });
}

}  // namespace duovex
