#include "window/results_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/decision_actions.h"
#include "app/operations.h"
#include "app/safe_removal.h"
#include "core/regular_file.h"
#include "removal/removal_texts.h"
#include "results/better_file.h"
#include "results/folder_kind.h"
#include "results/pair_facts.h"
#include "results/pair_viewer.h"
#include "results/restored_pairs.h"
#include "results/result_rows_view.h"
#include "results/results_file.h"
#include "ui/elided_label.h"
#include "ui/list_box.h"
#include "ui/named_label.h"
#include "ui/preview_box.h"
#include "ui/qt_text.h"
#include "ui/result_list_model.h"
#include "window/decision_bar.h"
#include "window/group_view.h"
#include "window/keeper_rule_note.h"
#include "window/limit_slider.h"
#include "window/report_errors.h"
#include "window/verdict_filter.h"
#include "window/window_events.h"

namespace duovex {
namespace {

// Two 337-pixel previews side by side leave a few pixels of the 713-pixel window for margins.
constexpr int kMargin = 3;

QPushButton* NamedButton(int number, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QStringLiteral("BitBtn%1").arg(number));
  return button;
}

struct FilePanel {
  QGroupBox* box;
  PreviewBox* preview;
  QPushButton* remove;
  QLabel* marks[3];  // rating, larger file, larger picture
  QLabel* kind;      // the folder the file came from
};

// One file panel: preview, the three caption/value label pairs and its Delete button. The value
// labels take no width of their own, so a long path is elided in its middle (its hint shows it
// whole) instead of widening the window. The marks that tell the two files apart (rating,
// larger file, larger picture) are empty until a pair is shown.
FilePanel MakeFilePanel(int group, const QString& caption, int image, int first_label, int button,
                        int side, QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QStringLiteral("GroupBox%1").arg(group));
  auto* preview = new PreviewBox(box);
  preview->setObjectName(QStringLiteral("Image%1").arg(image));
  preview->setToolTip(QStringLiteral("Click to Open"));
  preview->setCursor(Qt::PointingHandCursor);
  auto* labels = new QGridLayout;
  labels->setVerticalSpacing(1);
  const char* captions[3] = {"Name:", "Filesize:", "Resolution:"};
  const char* marks[3] = {"Rating%1", "SizeMark%1", "ResolutionMark%1"};
  QLabel* mark_labels[3];
  for (int row = 0; row < 3; ++row) {
    labels->addWidget(NamedLabel(QStringLiteral("Label%1").arg(first_label + row),
                                 QString::fromLatin1(captions[row]), box),
                      row, 0);
    const QString value_name = QStringLiteral("Label%1").arg(first_label + 3 + row);
    QLabel* value =
        row == 0 ? NamedElidedLabel(value_name, box) : NamedLabel(value_name, QString(), box);
    value->setMinimumWidth(1);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labels->addWidget(value, row, 1);
    mark_labels[row] = NamedLabel(QString::fromLatin1(marks[row]).arg(side), QString(), box);
    mark_labels[row]->setForegroundRole(QPalette::PlaceholderText);
    // The rating sits above the Delete button, where the button leaves room; the two "larger"
    // marks beside the values they compare.
    if (row == 0)
      labels->addWidget(mark_labels[row], 0, 3, Qt::AlignRight);
    else
      labels->addWidget(mark_labels[row], row, 2);
  }
  // Beside the name, where the path's elision makes room: which folder list found the file.
  QLabel* kind = NamedLabel(QStringLiteral("FolderKind%1").arg(side), QString(), box);
  kind->setForegroundRole(QPalette::PlaceholderText);
  labels->addWidget(kind, 0, 2);
  labels->setColumnStretch(1, 1);
  auto* remove = NamedButton(button, QStringLiteral("Delete"), box);
  labels->addWidget(remove, 1, 3, 2, 1, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kMargin);
  layout->addWidget(preview, 0, Qt::AlignHCenter);
  layout->addLayout(labels);
  // The panel keeps its full height; the result list below takes what is left. (Shrinking the
  // panel would let the fixed-size preview slide over the labels.)
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return {box, preview, remove, {mark_labels[0], mark_labels[1], mark_labels[2]}, kind};
}

}  // namespace

ResultsPage::ResultsPage(Application& app, WindowEvents& events, QWidget* parent)
    : QWidget(parent), app_(app), events_(events) {
  setObjectName(QStringLiteral("TabSheet4"));
  // The window moves the limit live: its runs keep their candidates.
  app_.live_limit.wanted = true;

  const FilePanel first = MakeFilePanel(5, QStringLiteral("Best File: File1"), 1, 14, 5, 1, this);
  const FilePanel second = MakeFilePanel(6, QStringLiteral("File2"), 2, 20, 6, 2, this);
  marks_[0] = {first.preview, first.marks[0], first.marks[1], first.marks[2], first.kind};
  marks_[1] = {second.preview, second.marks[0], second.marks[1], second.marks[2], second.kind};
  auto* panels = new QHBoxLayout;
  panels->setSpacing(kMargin);
  panels->addWidget(first.box);
  panels->addWidget(second.box);

  auto* files = new QGroupBox(QStringLiteral("Files"), this);
  files->setObjectName(QStringLiteral("GroupBox7"));
  list_ = new ListBox(files);
  list_->setObjectName(QStringLiteral("ListBox1"));
  model_ = new ResultListModel(app_.sets.rows, list_);
  list_->setModel(model_);
  auto* save = NamedButton(7, QStringLiteral("Save list to File"), files);
  auto* load = NamedButton(8, QStringLiteral("Load list from File"), files);
  auto* undo = new QPushButton(QStringLiteral("Undo"), files);
  undo->setObjectName(QStringLiteral("UndoButton"));
  undo->setToolTip(QStringLiteral(
      "Restore the files of the last removal (Ctrl+Z undoes the last removal or decision)"));
  auto* file_buttons = new QVBoxLayout;
  file_buttons->addWidget(save);
  file_buttons->addWidget(load);
  file_buttons->addWidget(undo);
  // The group view is a second way to look at the same list; the list stays the default.
  group_toggle_ = new QCheckBox(QStringLiteral("&Groups"), files);
  group_toggle_->setObjectName(QStringLiteral("GroupViewToggle"));
  group_toggle_->setToolTip(
      QStringLiteral("Show pairs that share files as groups, best file first"));
  file_buttons->addWidget(group_toggle_);
  file_buttons->addStretch(1);
  // Below the specified buttons, in the room the column leaves: the full-size view of the
  // selected pair, where the list stands, and how the last run ended.
  auto* compare = new QPushButton(QStringLiteral("&Compare"), files);
  compare->setObjectName(QStringLiteral("CompareButton"));
  compare->setToolTip(QStringLiteral("Both pictures of the selected pair at full size (Enter)"));
  file_buttons->addWidget(compare);
  row_indicator_ = NamedLabel(QStringLiteral("RowIndicator"), QString(), files);
  file_buttons->addWidget(row_indicator_);
  run_note_ = NamedLabel(QStringLiteral("RunNote"), QString(), files);
  run_note_->setWordWrap(true);
  file_buttons->addWidget(run_note_);
  auto* files_layout = new QHBoxLayout(files);
  files_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  files_layout->addWidget(list_, 1);
  // The group view and its action under it, in the list's place: the button column keeps its
  // height, so the preview panels above keep theirs.
  group_pane_ = new QWidget(files);
  group_pane_->setObjectName(QStringLiteral("GroupPane"));
  group_view_ = new GroupView(app_, group_pane_);
  keep_best_ = new QPushButton(QStringLiteral("&Keep best"), group_pane_);
  keep_best_->setObjectName(QStringLiteral("KeepBestButton"));
  keep_best_->setToolTip(QStringLiteral(
      "Remove every file but the best of each selected group (files in protected folders stay)"));
  auto* keep_hint = NamedLabel(QStringLiteral("KeepBestHint"),
                               QStringLiteral("of the selected groups"), group_pane_);
  keep_hint->setToolTip(QStringLiteral("Ctrl+A in the groups selects them all"));
  keep_hint->setForegroundRole(QPalette::PlaceholderText);
  auto* keep_row = new QHBoxLayout;
  keep_row->addWidget(keep_best_);
  keep_row->addWidget(keep_hint, 1);
  auto* pane_layout = new QVBoxLayout(group_pane_);
  pane_layout->setContentsMargins(0, 0, 0, 0);
  pane_layout->setSpacing(kMargin);
  pane_layout->addWidget(group_view_, 1);
  pane_layout->addLayout(keep_row);
  // Like the list, the pane takes the width the page gives it rather than asking for more.
  group_pane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  group_pane_->setVisible(false);
  files_layout->addWidget(group_pane_, 1);
  regroup_ = new QTimer(this);
  regroup_->setSingleShot(true);
  regroup_->setInterval(100);
  connect(regroup_, &QTimer::timeout, group_view_, &GroupView::Rebuild);
  files_layout->addLayout(file_buttons);

  auto* auto_delete = new QGroupBox(QStringLiteral("Auto Delete"), this);
  auto_delete->setObjectName(QStringLiteral("GroupBox12"));
  auto* auto_button = NamedButton(11, QStringLiteral("Auto Delete"), auto_delete);
  auto* hint = NamedLabel(
      QStringLiteral("AutoDeleteHint"),
      QStringLiteral("Use AutoDelete to automatically process the list of similar images "
                     "(saving only the best ones)."),
      auto_delete);
  auto* warning = NamedLabel(QStringLiteral("AutoDeleteWarning"),
                             QStringLiteral("WARNING: Do not use AutoDelete with Maximum "
                                            "Difference > 10."),
                             auto_delete);
  for (QLabel* label : {hint, warning}) {
    label->setWordWrap(true);
    // A height-for-width item makes the page's column count its preferred height as its
    // minimum, which squeezed the preview panels; the group has room for the wrapped lines.
    QSizePolicy policy = label->sizePolicy();
    policy.setHeightForWidth(false);
    label->setSizePolicy(policy);
  }
  auto* auto_layout = new QVBoxLayout(auto_delete);
  auto_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  auto_layout->addWidget(auto_button);
  auto_layout->addWidget(hint);
  auto_layout->addWidget(warning);
  auto_layout->addStretch(1);
  // The limit beside the warning that names it.
  limit_slider_ = new LimitSlider(app_, auto_delete);
  auto_layout->addWidget(limit_slider_);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(kMargin);
  bottom->addWidget(files, 3);
  bottom->addWidget(auto_delete, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(kMargin);
  layout->addLayout(panels);
  // Under the panels: why the first file is the Best File, and what the tolerant pass allowed.
  better_file_ = NamedLabel(QStringLiteral("BetterFileRule"), QString(), this);
  better_file_->setTextFormat(Qt::PlainText);
  better_file_->setMinimumWidth(1);
  better_file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* pair_lines = new QHBoxLayout;
  pair_lines->addWidget(better_file_, 1);
  pair_lines->addWidget(NamedLabel(QStringLiteral("ToleranceLabel"), QString(), this));
  layout->addLayout(pair_lines);
  verdict_filter_ = new VerdictFilter(app_, verdicts_, this);
  layout->addWidget(verdict_filter_);
  layout->addLayout(bottom, 1);
  decision_bar_ = new DecisionBar(app_, events_, this);
  layout->addWidget(decision_bar_);
  decision_bar_->WatchKeysOf(list_);
  decision_bar_->WatchKeysOf(group_view_);
  decision_bar_->TakeGroupsFrom([this] {
    if (!group_toggle_->isChecked()) return std::vector<int>{};
    // As for Keep best: the groups are numbered as the list now stands.
    if (regroup_->isActive()) {
      regroup_->stop();
      group_view_->Rebuild();
    }
    return group_view_->SelectedGroups();
  });

  connect(list_, &ListBox::MouseUp, this, &ResultsPage::ListBox1MouseUp);
  connect(list_, &ListBox::KeyUp, this, &ResultsPage::ListBox1KeyUp);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ResultsPage::ListBox1SelectionChanged);
  connect(first.preview, &PreviewBox::Clicked, this, &ResultsPage::Image1Click);
  connect(second.preview, &PreviewBox::Clicked, this, &ResultsPage::Image2Click);
  connect(first.remove, &QPushButton::clicked, this, &ResultsPage::BitBtn5Click);
  connect(second.remove, &QPushButton::clicked, this, &ResultsPage::BitBtn6Click);
  connect(save, &QPushButton::clicked, this, &ResultsPage::BitBtn7Click);
  connect(load, &QPushButton::clicked, this, &ResultsPage::BitBtn8Click);
  connect(auto_button, &QPushButton::clicked, this, &ResultsPage::BitBtn11Click);
  connect(undo, &QPushButton::clicked, this, &ResultsPage::UndoClick);
  delete_buttons_[0] = first.remove;
  delete_buttons_[1] = second.remove;
  // Delete in the list removes the shown pair's right (worse) file, Shift+Delete its left one,
  // as the buttons under the two previews do (a disabled button does nothing).
  connect(list_, &ListBox::DeletePressed, this,
          [this](bool shift) { delete_buttons_[shift ? 0 : 1]->click(); });
  auto* undo_key = new QShortcut(QKeySequence::Undo, undo);
  undo_key->setContext(Qt::WindowShortcut);
  connect(undo_key, &QShortcut::activated, this, &ResultsPage::UndoLatestClick);
  connect(compare, &QPushButton::clicked, this, &ResultsPage::CompareRequested);
  connect(list_, &ListBox::EnterPressed, this, &ResultsPage::CompareRequested);
  connect(list_, &QAbstractItemView::doubleClicked, this, &ResultsPage::CompareRequested);
  connect(group_toggle_, &QCheckBox::toggled, this, &ResultsPage::SetGroupView);
  connect(keep_best_, &QPushButton::clicked, this, &ResultsPage::KeepBestClick);
  connect(group_view_, &GroupView::RowRequested, this, &ResultsPage::GoToRow);
  connect(group_view_, &QTreeWidget::itemDoubleClicked, this, &ResultsPage::CompareRequested);
  connect(group_view_, &QTreeWidget::itemSelectionChanged, this,
          [this] { keep_best_->setEnabled(!group_view_->SelectedGroups().empty()); });

  // What is shown beside the list follows every change of the selection, the user's or the
  // engine's; changes of the rows arrive through RowsChanged.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ResultsPage::Refresh);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &ResultsPage::Refresh);
  list_->SetRowTip([this](int row) { return RowTip(row); });
  ShowVerdictTags(*list_, *model_, verdicts_, [this](int row) { return RowNote(row); });
  // Escape is deliberately not tied to Auto Delete: a key that means "cancel" must never start
  // the one action that removes the worse file of every pair.
}

// The list goes with the page's children, after this page's own parts; its last signals must
// not reach them.
ResultsPage::~ResultsPage() {
  list_->model()->disconnect(this);
  list_->selectionModel()->disconnect(this);
}

QAbstractItemView* ResultsPage::list_view() const { return list_; }

void ResultsPage::ShowPairOfRow(int row) {
  ReportErrors(events_, [&] { PaintPair(ViewPair(app_.sets, app_.settings, row)); });
  GuardProtectedFiles();
}

// The one painter of the pair viewer's value: captions, labels with the path as hint, and the
// preview drawn in the order the canvas needs (clear, picture, frame, or the failure text).
void ResultsPage::PaintPanel(int side, const PanelView& panel) {
  const int group = side == 0 ? 5 : 6;
  const int first_label = side == 0 ? 17 : 23;
  if (auto* box = findChild<QGroupBox*>(QStringLiteral("GroupBox%1").arg(group))) {
    box->setTitle(ToQt(panel.caption));
  }
  const std::string* texts[3] = {&panel.path, &panel.size, &panel.resolution};
  for (int k = 0; k < 3; ++k) {
    if (auto* label = findChild<QLabel*>(QStringLiteral("Label%1").arg(first_label + k))) {
      // File names are data, never markup.
      label->setTextFormat(Qt::PlainText);
      label->setText(ToQt(*texts[k]));
      if (k == 0) label->setToolTip(PlainToolTip(ToQt(panel.path)));
    }
  }
  PreviewBox* preview = marks_[side].preview;
  preview->PreviewClear();
  if (!panel.preview) return;
  const PreviewPicture& picture = *panel.preview;
  if (!picture.available) {
    preview->PreviewUnavailable();
    return;
  }
  preview->PreviewDraw(picture.bitmap, picture.drawn);
  if (picture.frame) preview->PreviewFrame(*picture.frame, picture.frame_colour);
}

void ResultsPage::PaintPair(const PairView& view) {
  PaintPanel(0, view.first);
  PaintPanel(1, view.second);
  if (view.tolerance) {
    if (auto* label = findChild<QLabel*>(QStringLiteral("ToleranceLabel"))) {
      label->setTextFormat(Qt::PlainText);
      label->setText(ToQt(*view.tolerance));
    }
  }
}

// The list is a view of the engine's rows: the model tells the view what changed, and the
// view's selection is brought to the engine's wherever the change may have moved it (the
// user's selections go the other way, through ListBox1SelectionChanged).
void ResultsPage::RowsChanged(const ResultRows& rows, RowsChange change, int row) {
  if (decision_bar_ != nullptr) decision_bar_->Refresh();
  if (change == RowsChange::kSelected) {
    const Following following(*this);
    list_->ShowRow(row);
    return;
  }
  {
    // While the view follows, it may report its selection moved or dropped (a removed row, a
    // reset): that is not the user's choice, and the engine's selection stands.
    const Following following(*this);
    // Rows that left in one step reset the view; it keeps its place in the list (the rows
    // left above it shift it a little, as single removals would).
    const int scrolled = list_->verticalScrollBar()->value();
    verdicts_.Follow(app_.sets, app_.settings, change, row);
    model_->Follow(change, row);
    if (change == RowsChange::kCompacted) {
      list_->doItemsLayout();
      list_->verticalScrollBar()->setValue(scrolled);
    }
    if (list_->SelectedRow() != rows.Selected()) list_->ShowRow(rows.Selected());
  }
  // A bulk removal regroups once, at its end (KeepBestClick), not after each batch.
  if (group_toggle_->isChecked() && !removing_) regroup_->start();
  switch (change) {
    case RowsChange::kReset:
      group_view_->Invalidate();
      run_note_->clear();
      Refresh();
      emit RowsCleared();
      break;
    case RowsChange::kRemoved:
    case RowsChange::kCompacted:
      run_note_->clear();
      Refresh();
      emit RowsRemoved(rows.Count());
      break;
    case RowsChange::kAppended: Refresh(); break;
    case RowsChange::kSelected: break;
  }
  verdict_filter_->Refresh();
  if (change == RowsChange::kReset) {
    limit_slider_->Refresh();
    // Last: the choice of verdicts may make the list anew, reported as one more reset.
    verdict_filter_->NewList();
  }
}

void ResultsPage::GuardProtectedFiles() {
  const ProtectedFolders guard(app_.protected_folders.entries());
  const int row = app_.sets.rows.Selected();
  for (int which = 0; which < 2; ++which) {
    const WorkingFile* file = guard.empty() ? nullptr : app_.sets.FileOfRow(row, which + 1);
    const bool locked = file != nullptr && guard.Covers(file->path);
    delete_buttons_[which]->setEnabled(!locked);
    delete_buttons_[which]->setToolTip(
        locked ? QStringLiteral("This file lies in a protected folder and is never removed.")
               : QString());
  }
}

void ResultsPage::UndoClick() {
  ReportErrors(events_, [&] {
    const UndoOutcome outcome = UndoRemovalsOf(app_, false);
    for (const std::string& line : outcome.lines) app_.status.Log(": " + line);
    // The restored files' pairs come back into the list: their records never left the run.
    // The list box shows a row before the engine counts it, so the texts beside the list and
    // the count are brought up to date once all are in.
    if (RestorePairsOf(app_.observer, app_.sets, outcome.restored_paths) > 0) {
      Refresh();
      emit RowsRestored(app_.sets.rows.Count());
    }
    if (outcome.restored > 0) run_note_->clear();  // a "Moved ..." line no longer holds
    ShowUndoOutcome(outcome);
  });
}

void ResultsPage::UndoLatestClick() {
  if (LastActionIsDecision(app_)) {
    decision_bar_->UndoDecisionClick();
  } else {
    UndoClick();
  }
}

// The counts first; the files one by one below them while they are few, in a scrolling list
// behind "Show Details..." once they would make the box taller than a screen.
void ResultsPage::ShowUndoOutcome(const UndoOutcome& outcome) {
  constexpr std::size_t kLinesShown = 8;
  QString counts;
  QStringList lines;
  for (const std::string& warning : outcome.warnings) lines << QString::fromStdString(warning);
  if (outcome.actions.empty()) {
    counts = QStringLiteral("Nothing to undo.");
  } else {
    counts = QStringLiteral("%1 restored")
                 .arg(outcome.restored == 1 ? QStringLiteral("1 file")
                                            : QStringLiteral("%1 files").arg(outcome.restored));
    if (outcome.failed > 0) counts += QStringLiteral(", %1 not restored").arg(outcome.failed);
    counts += QLatin1Char('.');
    for (const std::string& line : outcome.lines) lines << QString::fromStdString(line);
  }
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Undo"), counts,
                              QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("UndoOutcome"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (static_cast<std::size_t>(lines.size()) <= kLinesShown) {
    box->setInformativeText(lines.join(QLatin1Char('\n')));
  } else {
    box->setDetailedText(lines.join(QLatin1Char('\n')));
  }
  box->open();
}

void ResultsPage::ListBox1MouseUp(Qt::MouseButton button, int row) {
  if (button != Qt::LeftButton || row < 0) return;
  ShowPairOfRow(row);
}

void ResultsPage::ListBox1KeyUp(int key) {
  if (!ListBox::IsNavigationKey(key)) return;
  ShowPairOfRow(app_.sets.rows.Selected());
}

// The user's selection becomes the engine's; the view's moves while it follows the engine
// (RowsChanged) are not the user's.
void ResultsPage::ListBox1SelectionChanged() {
  if (!following_) app_.sets.rows.Select(list_->SelectedRow());
}

// A click on a preview reports nothing: no selection or a file gone is simply no action.
void ResultsPage::Image1Click() { OpenFileOfPair(1); }
void ResultsPage::Image2Click() { OpenFileOfPair(2); }

void ResultsPage::OpenFileOfPair(int which) {
  if (const std::optional<FileToOpen> open = PairFileToOpen(app_.sets, which)) {
    events_.ShellOpen(open->file);
  }
}

// The Delete buttons work on the selected row; with none selected they do nothing. A file that
// could not be removed is shown as an error and keeps its rows.
void ResultsPage::RemoveSelectedFile(int side) {
  const int row = app_.sets.rows.Selected();
  if (row >= 0) {
    const QString note = RemovedFileNote(row, side);
    bool removed = false;
    ReportErrors(events_, [&] {
      if (const auto failure = RemoveFileOfPair(app_, row, side)) {
        events_.ReportError(*failure);
      } else {
        removed = true;
      }
    });
    // After the removal, whose change of the list clears the note.
    if (removed) run_note_->setText(note);
  }
  GuardProtectedFiles();
}

// Where the file of this side of the row goes under the settings, as the line under the list
// says it once it went.
QString ResultsPage::RemovedFileNote(int row, int side) const {
  const WorkingFile* file = app_.sets.FileOfRow(row, side);
  if (file == nullptr) return {};
  const QString path = QString::fromStdString(file->path);
  switch (MethodOf(app_.settings)) {
    case RemovalMethod::kGarbage:
      return QStringLiteral("Moved %1 to the garbage folder %2")
          .arg(path, QString::fromStdString(app_.settings.Garbage));
    case RemovalMethod::kTrash: return QStringLiteral("Moved %1 to the system trash").arg(path);
    case RemovalMethod::kErased: break;
    case RemovalMethod::kReflink:
    case RemovalMethod::kHardLink:
    case RemovalMethod::kSymLink: {
      const WorkingFile* kept = app_.sets.FileOfRow(row, side == 1 ? 2 : 1);
      return QStringLiteral("Replaced %1 by %2%3")
          .arg(path, QString::fromStdString(LinkKindText(MethodOf(app_.settings))),
               kept != nullptr ? QStringLiteral(" to ") + QString::fromStdString(kept->path)
                               : QString());
    }
  }
  return QStringLiteral("Erased %1").arg(path);
}

void ResultsPage::BitBtn5Click() { RemoveSelectedFile(1); }
void ResultsPage::BitBtn6Click() { RemoveSelectedFile(2); }

// An empty list saves nothing; the chosen name gets the results extension.
void ResultsPage::BitBtn7Click() {
  if (app_.sets.rows.Empty()) return;
  const std::optional<std::string> chosen =
      events_.SaveFileBox(kResultsFileFilter, app_.exe_folder());
  if (!chosen) return;
  ReportErrors(events_, [&] { SaveResultsList(app_, ForceResultsExtension(*chosen)); });
}

// A name that is not an existing file does nothing, as a cancelled box does.
void ResultsPage::BitBtn8Click() {
  const std::optional<std::string> chosen =
      events_.OpenFileBox(kResultsFileFilter, app_.exe_folder());
  if (!chosen) return;
  const std::string path = ForceResultsExtension(*chosen);
  if (!IsRegularFile(path)) return;
  bool loaded = false;
  ReportErrors(events_, [&] {
    LoadResultsList(app_, path);
    loaded = true;
  });
  // A damaged file leaves the Process page in view, with the error over it.
  if (loaded) events_.SetActivePage(kResultsPage);
  GuardProtectedFiles();
}

void ResultsPage::GoToRow(int row) {
  SelectResultRow(events_, app_.sets, row);
  ShowPairOfRow(app_.sets.rows.Selected());
}

void ResultsPage::SetExtraRoom(QSize extra) {
  const int width = PreviewBox::kWidth + std::max(0, extra.width()) / 2;
  const int height = PreviewBox::kHeight + std::max(0, extra.height());
  for (const Marks& side : marks_) {
    side.preview->setFixedSize(width, height);
    QWidget* panel = side.preview->parentWidget();
    panel->layout()->activate();
    panel->updateGeometry();
  }
  // The panels take their new height now rather than a layout pass later, when the list would
  // already have been given the room.
  layout()->activate();
}

void ResultsPage::SetGroupView(bool on) {
  if (group_toggle_->isChecked() != on) group_toggle_->setChecked(on);
  regroup_->stop();
  if (on) {
    group_view_->Invalidate();
    group_view_->Rebuild();
  }
  list_->setVisible(!on);
  group_pane_->setVisible(on);
  keep_best_->setEnabled(!group_view_->SelectedGroups().empty());
  (on ? static_cast<QWidget*>(group_view_) : list_)->setFocus();
}

void ResultsPage::Refresh() {
  const ResultRows& rows = app_.sets.rows;
  const int selected = rows.Selected();
  if (selected >= 0) {
    row_indicator_->setText(QStringLiteral("row %1 of %2").arg(selected + 1).arg(rows.Count()));
  } else if (!rows.Empty()) {
    row_indicator_->setText(QStringLiteral("%1 rows").arg(rows.Count()));
  } else {
    row_indicator_->clear();
  }

  const std::optional<PairFacts> facts = FactsOfRow(app_.sets, selected);
  const ProtectedFolders guard(app_.protected_folders.entries());
  for (int side = 0; side < 2; ++side) {
    const Marks& marks = marks_[side];
    if (!facts) {
      for (QLabel* label : {marks.rating, marks.size, marks.resolution, marks.kind}) {
        label->clear();
      }
      marks.preview->SetSource({}, false);
      better_file_->clear();
      continue;
    }
    marks.rating->setText(QStringLiteral("rating ") +
                          QString::fromStdString(RatingText(facts->rating[side])));
    // Why the first file is the Best File, in words, beside the exact figure.
    const std::string rule = BetterFileRuleOfRow(app_.sets, app_.settings, selected).value_or("");
    better_file_->setText(
        rule.empty() ? QString() : QStringLiteral("Best File: ") + QString::fromStdString(rule));
    marks.rating->setToolTip(
        QStringLiteral("Best File: %1 (rating %2; the higher rating is the Best File, Options: "
                       "Rating)")
            .arg(QString::fromStdString(rule),
                 QString::number(double(facts->rating[side]), 'g', 9)));
    marks.size->setText(facts->larger_file[side] ? QStringLiteral("larger") : QString());
    marks.resolution->setText(facts->larger_resolution[side] ? QStringLiteral("larger")
                                                             : QString());
    // FactsOfRow found both files of the row.
    const WorkingFile& working = *app_.sets.FileOfRow(selected, side + 1);
    const FolderKind kind = FolderKindOf(working, guard.Covers(working.path));
    const QString kind_text = QString::fromStdString(FolderKindText(kind));
    marks.kind->setText(kind_text.section(QLatin1Char(' '), 0, 0));
    marks.kind->setToolTip(kind_text.isEmpty() ? QString() : QStringLiteral("From a ") + kind_text);
    marks.preview->SetSource(working.path, app_.settings.ExtraFormats);
  }
  if (facts) {
    better_file_->setText(WithKeeperRuleNote(
        better_file_->text(),
        KeeperRuleNote(app_, selected, QStringLiteral("File1"), QStringLiteral("File2"))));
  }
  // Whatever changed the list or the selection (a removal, a new run, a loaded list), the
  // Delete buttons follow the pair now shown.
  GuardProtectedFiles();
}

QString ResultsPage::RowTip(int row) const {
  QStringList paths;
  for (const int side : {1, 2}) {
    const WorkingFile* file = app_.sets.FileOfRow(row, side);
    if (file == nullptr) return {};
    paths << QString::fromStdString(file->path);
  }
  return paths.join(QLatin1Char('\n'));
}

// The folder of each file of the pair, by its own name: "in holiday", or "holiday | archive"
// when the two lie apart.
QString ResultsPage::RowNote(int row) const {
  const QString tip = RowTip(row);
  if (tip.isEmpty()) return {};
  QStringList folders;
  for (const QString& path : tip.split(QLatin1Char('\n'))) {
    const QString folder = path.section(QLatin1Char('/'), 0, -2);
    folders << (folder.isEmpty() ? QStringLiteral("/") : folder.section(QLatin1Char('/'), -1));
  }
  if (folders[0] == folders[1]) return QStringLiteral("in ") + folders[0];
  return folders.join(QStringLiteral(" | "));
}

void ResultsPage::ShowRunStopped() {
  run_note_->setText(QStringLiteral("The last run was stopped before it finished."));
}

}  // namespace duovex
