#include "window/results_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/operations.h"
#include "app/safe_removal.h"
#include "core/regular_file.h"
#include "results/pair_viewer.h"
#include "results/results_file.h"
#include "ui/list_box.h"
#include "ui/named_label.h"
#include "ui/preview_box.h"
#include "window/report_errors.h"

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
};

// One file panel: preview, the three caption/value label pairs and its Delete button. The value
// labels take no width of their own, so a long path is cut at the panel's edge (its hint shows
// it whole) instead of widening the window.
FilePanel MakeFilePanel(int group, const QString& caption, int image, int first_label, int button,
                        QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QStringLiteral("GroupBox%1").arg(group));
  auto* preview = new PreviewBox(box);
  preview->setObjectName(QStringLiteral("Image%1").arg(image));
  preview->setToolTip(QStringLiteral("Click to Open"));
  preview->setCursor(Qt::PointingHandCursor);
  auto* labels = new QGridLayout;
  labels->setVerticalSpacing(1);
  const char* captions[3] = {"Name:", "Filesize:", "Resolution:"};
  for (int row = 0; row < 3; ++row) {
    labels->addWidget(NamedLabel(QStringLiteral("Label%1").arg(first_label + row),
                                 QString::fromLatin1(captions[row]), box),
                      row, 0);
    QLabel* value = NamedLabel(QStringLiteral("Label%1").arg(first_label + 3 + row), QString(), box);
    value->setMinimumWidth(1);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labels->addWidget(value, row, 1);
  }
  labels->setColumnStretch(1, 1);
  auto* remove = NamedButton(button, QStringLiteral("Delete"), box);
  labels->addWidget(remove, 0, 2, 3, 1, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kMargin);
  layout->addWidget(preview, 0, Qt::AlignHCenter);
  layout->addLayout(labels);
  // The panel keeps its full height; the result list below takes what is left. (Shrinking the
  // panel would let the fixed-size preview slide over the labels.)
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return {box, preview, remove};
}

}  // namespace

ResultsPage::ResultsPage(Application& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("TabSheet4"));

  const FilePanel first =
      MakeFilePanel(5, QStringLiteral("Best File: File1"), 1, 14, 5, this);
  const FilePanel second = MakeFilePanel(6, QStringLiteral("File2"), 2, 20, 6, this);
  auto* panels = new QHBoxLayout;
  panels->setSpacing(kMargin);
  panels->addWidget(first.box);
  panels->addWidget(second.box);

  auto* files = new QGroupBox(QStringLiteral("Files"), this);
  files->setObjectName(QStringLiteral("GroupBox7"));
  list_ = new ListBox(files);
  list_->setObjectName(QStringLiteral("ListBox1"));
  auto* save = NamedButton(7, QStringLiteral("Save list to File"), files);
  auto* load = NamedButton(8, QStringLiteral("Load list from File"), files);
  auto* undo = new QPushButton(QStringLiteral("Undo"), files);
  undo->setObjectName(QStringLiteral("UndoButton"));
  undo->setToolTip(QStringLiteral("Restore the files of the last removal (Ctrl+Z)"));
  auto* file_buttons = new QVBoxLayout;
  file_buttons->addWidget(save);
  file_buttons->addWidget(load);
  file_buttons->addWidget(undo);
  file_buttons->addStretch(1);
  auto* files_layout = new QHBoxLayout(files);
  files_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  files_layout->addWidget(list_, 1);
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

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(kMargin);
  bottom->addWidget(files, 3);
  bottom->addWidget(auto_delete, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(kMargin);
  layout->addLayout(panels);
  layout->addWidget(NamedLabel(QStringLiteral("ToleranceLabel"), QString(), this));
  layout->addLayout(bottom, 1);

  connect(list_, &ListBox::MouseUp, this, &ResultsPage::ListBox1MouseUp);
  connect(list_, &ListBox::KeyUp, this, &ResultsPage::ListBox1KeyUp);
  connect(list_, &QListWidget::itemSelectionChanged, this, &ResultsPage::ListBox1SelectionChanged);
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
  auto* undo_key = new QShortcut(QKeySequence::Undo, undo);
  undo_key->setContext(Qt::WindowShortcut);
  connect(undo_key, &QShortcut::activated, undo, &QPushButton::click);

  // The window's cancel button: Escape clicks it wherever the focus is, as long as the button
  // can be used, that is while the Results page is shown and enabled (a shortcut of a hidden or
  // disabled widget does not fire).
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), auto_button);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, auto_button, &QPushButton::click);
}

void ResultsPage::ShowPairOfRow(int row) {
  ReportErrors(app_.toolkit, [&] { ShowPair(app_.toolkit, app_.sets, app_.settings, row); });
  GuardProtectedFiles();
}

void ResultsPage::GuardProtectedFiles() {
  const ProtectedFolders guard(app_.protected_folders.entries());
  const int row = app_.sets.rows.Selected();
  const bool shown = row >= 0 && static_cast<std::size_t>(row) < app_.sets.pairs.size();
  for (int which = 0; which < 2; ++which) {
    bool locked = false;
    if (shown && !guard.empty()) {
      const PairEntry& pair = app_.sets.pairs[static_cast<std::size_t>(row)];
      const std::int32_t file = which == 0 ? pair.first : pair.second;
      locked = file >= 0 && static_cast<std::size_t>(file) < app_.sets.files.size() &&
               guard.Covers(app_.sets.files[static_cast<std::size_t>(file)].path);
    }
    delete_buttons_[which]->setEnabled(!locked);
    delete_buttons_[which]->setToolTip(
        locked ? QStringLiteral("This file lies in a protected folder and is never removed.")
               : QString());
  }
}

void ResultsPage::UndoClick() {
  ReportErrors(app_.toolkit, [&] {
    const UndoOutcome outcome = UndoRemovalsOf(app_, false);
    for (const std::string& line : outcome.lines) app_.status.Log(": " + line);
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Undo"),
                                QString::fromStdString(outcome.Text()), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("UndoOutcome"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
}

void ResultsPage::ListBox1MouseUp(Qt::MouseButton button, int row) {
  if (button != Qt::LeftButton || row < 0) return;
  ShowPairOfRow(row);
}

void ResultsPage::ListBox1KeyUp(int key) {
  if (!ListBox::IsNavigationKey(key)) return;
  ShowPairOfRow(app_.sets.rows.Selected());
}

// The user's selection becomes the engine's; the engine's own changes of the list arrive with
// the list's signals held (ui/qt_toolkit.cpp), so they do not come back here.
void ResultsPage::ListBox1SelectionChanged() {
  const int row = list_->currentRow();
  const bool selected = row >= 0 && list_->item(row) && list_->item(row)->isSelected();
  app_.sets.rows.Select(selected ? row : -1);
}

// A click on a preview reports nothing: no selection or a file gone is simply no action.
void ResultsPage::Image1Click() { OpenPairFile(app_.toolkit, app_.sets, 1); }
void ResultsPage::Image2Click() { OpenPairFile(app_.toolkit, app_.sets, 2); }

// The Delete buttons work on the selected row; with none selected they do nothing. A file that
// could not be removed is shown as an error and keeps its rows.
void ResultsPage::RemoveSelectedFile(int side) {
  const int row = app_.sets.rows.Selected();
  if (row >= 0) {
    ReportErrors(app_.toolkit, [&] {
      if (const auto failure = RemoveFileOfPair(app_, row, side)) app_.toolkit.ReportError(*failure);
    });
  }
  GuardProtectedFiles();
}

void ResultsPage::BitBtn5Click() { RemoveSelectedFile(1); }
void ResultsPage::BitBtn6Click() { RemoveSelectedFile(2); }

// An empty list saves nothing; the chosen name gets the results extension.
void ResultsPage::BitBtn7Click() {
  Toolkit& toolkit = app_.toolkit;
  if (app_.sets.rows.Empty()) return;
  const std::optional<std::string> chosen =
      toolkit.SaveFileBox(kResultsFileFilter, app_.exe_folder());
  if (!chosen) return;
  ReportErrors(toolkit, [&] { SaveResultsList(app_, ForceResultsExtension(*chosen)); });
}

// A name that is not an existing file does nothing, as a cancelled box does.
void ResultsPage::BitBtn8Click() {
  Toolkit& toolkit = app_.toolkit;
  const std::optional<std::string> chosen =
      toolkit.OpenFileBox(kResultsFileFilter, app_.exe_folder());
  if (!chosen) return;
  const std::string path = ForceResultsExtension(*chosen);
  if (!IsRegularFile(path)) return;
  ReportErrors(toolkit, [&] { LoadResultsList(app_, path); });
  GuardProtectedFiles();
}

// Asks first; with the trash or protected folders in use the question names how many files go
// where, and a summary follows.
void ResultsPage::BitBtn11Click() {
  Toolkit& toolkit = app_.toolkit;
  std::string question;
  ReportErrors(toolkit, [&] { question = AutoDeleteQuestion(app_); });
  if (question.empty() || !toolkit.Confirm(question)) return;
  std::string summary;
  ReportErrors(toolkit, [&] {
    const AutoDeleteResult result = AutoDeletePairs(app_);
    summary = result.summary;
    if (!result.failures.empty()) toolkit.ReportError(RemovalFailuresText(result.failures));
  });
  GuardProtectedFiles();
  if (summary.empty()) return;
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Auto Delete"),
                              QString::fromStdString(summary), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("AutoDeleteSummary"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (MethodOf(app_.settings) == RemovalMethod::kGarbage) {
    QPushButton* open = box->addButton(QStringLiteral("Open garbage folder"),
                                       QMessageBox::ActionRole);
    const std::string garbage = app_.settings.Garbage;
    connect(open, &QPushButton::clicked, this,
            [this, garbage] { app_.toolkit.ShellOpen(garbage, garbage); });
  }
  box->open();
}

}  // namespace duovex
