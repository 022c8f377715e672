#include "app/results_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/report_errors.h"
#include "app/results_commands.h"
#include "results/pair_viewer.h"
#include "ui/list_box.h"
#include "ui/named_label.h"
#include "ui/preview_box.h"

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
  auto* file_buttons = new QVBoxLayout;
  file_buttons->addWidget(save);
  file_buttons->addWidget(load);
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
  connect(first.preview, &PreviewBox::Clicked, this, &ResultsPage::Image1Click);
  connect(second.preview, &PreviewBox::Clicked, this, &ResultsPage::Image2Click);
  connect(first.remove, &QPushButton::clicked, this, &ResultsPage::BitBtn5Click);
  connect(second.remove, &QPushButton::clicked, this, &ResultsPage::BitBtn6Click);
  connect(save, &QPushButton::clicked, this, &ResultsPage::BitBtn7Click);
  connect(load, &QPushButton::clicked, this, &ResultsPage::BitBtn8Click);
  connect(auto_button, &QPushButton::clicked, this, &ResultsPage::BitBtn11Click);

  // The window's cancel button: Escape clicks it wherever the focus is, as long as the button
  // can be used, that is while the Results page is shown and enabled (a shortcut of a hidden or
  // disabled widget does not fire).
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), auto_button);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, auto_button, &QPushButton::click);
}

void ResultsPage::ShowPairOfRow(int row) {
  ReportErrors(app_.toolkit, [&] { ShowPair(app_.toolkit, app_.sets, app_.settings, row); });
}

void ResultsPage::ListBox1MouseUp(Qt::MouseButton button, int row) {
  if (button != Qt::LeftButton || row < 0) return;
  ShowPairOfRow(row);
}

void ResultsPage::ListBox1KeyUp(int key) {
  if (!ListBox::IsNavigationKey(key)) return;
  ShowPairOfRow(app_.toolkit.ListSelected());
}

// A click on a preview reports nothing: no selection or a file gone is simply no action.
void ResultsPage::Image1Click() { OpenPairFile(app_.toolkit, app_.sets, 1); }
void ResultsPage::Image2Click() { OpenPairFile(app_.toolkit, app_.sets, 2); }

void ResultsPage::BitBtn5Click() { duovex::BitBtn5Click(app_); }
void ResultsPage::BitBtn6Click() { duovex::BitBtn6Click(app_); }
void ResultsPage::BitBtn7Click() { duovex::BitBtn7Click(app_); }
void ResultsPage::BitBtn8Click() { duovex::BitBtn8Click(app_); }
void ResultsPage::BitBtn11Click() { duovex::BitBtn11Click(app_); }

}  // namespace duovex
