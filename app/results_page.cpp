#include "app/results_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application.h"
#include "ui/preview_box.h"

namespace duovex {
namespace {

QLabel* NamedLabel(int number, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("Label%1").arg(number));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// One file panel: preview, the three caption/value label pairs and its Delete button.
QGroupBox* FilePanel(int group, const QString& caption, int image, int first_label, int button,
                     QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QStringLiteral("GroupBox%1").arg(group));
  auto* preview = new PreviewBox(box);
  preview->setObjectName(QStringLiteral("Image%1").arg(image));
  preview->setToolTip(QStringLiteral("Click to Open"));
  auto* labels = new QGridLayout;
  const char* captions[3] = {"Name:", "Filesize:", "Resolution:"};
  for (int row = 0; row < 3; ++row) {
    labels->addWidget(NamedLabel(first_label + row, QString::fromLatin1(captions[row]), box), row, 0);
    QLabel* value = NamedLabel(first_label + 3 + row, QString(), box);
    value->setMinimumWidth(1);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labels->addWidget(value, row, 1);
  }
  labels->setColumnStretch(1, 1);
  auto* remove = new QPushButton(QStringLiteral("Delete"), box);
  remove->setObjectName(QStringLiteral("BitBtn%1").arg(button));
  labels->addWidget(remove, 0, 2, 3, 1, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(preview, 0, Qt::AlignHCenter);
  layout->addLayout(labels);
  return box;
}

}  // namespace

ResultsPage::ResultsPage(Application& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("TabSheet4"));

  auto* panels = new QHBoxLayout;
  panels->addWidget(FilePanel(5, QStringLiteral("Best File: File1"), 1, 14, 5, this));
  panels->addWidget(FilePanel(6, QStringLiteral("File2"), 2, 20, 6, this));

  auto* files = new QGroupBox(QStringLiteral("Files"), this);
  files->setObjectName(QStringLiteral("GroupBox7"));
  auto* list = new QListWidget(files);
  list->setObjectName(QStringLiteral("ListBox1"));
  auto* save = new QPushButton(QStringLiteral("Save list to File"), files);
  save->setObjectName(QStringLiteral("BitBtn7"));
  auto* load = new QPushButton(QStringLiteral("Load list from File"), files);
  load->setObjectName(QStringLiteral("BitBtn8"));
  auto* file_buttons = new QVBoxLayout;
  file_buttons->addWidget(save);
  file_buttons->addWidget(load);
  file_buttons->addStretch(1);
  auto* files_layout = new QHBoxLayout(files);
  files_layout->addWidget(list, 1);
  files_layout->addLayout(file_buttons);

  auto* auto_delete = new QGroupBox(QStringLiteral("Auto Delete"), this);
  auto_delete->setObjectName(QStringLiteral("GroupBox12"));
  auto* auto_button = new QPushButton(QStringLiteral("Auto Delete"), auto_delete);
  auto_button->setObjectName(QStringLiteral("BitBtn11"));
  auto* auto_layout = new QVBoxLayout(auto_delete);
  auto_layout->addWidget(auto_button);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(files, 3);
  bottom->addWidget(auto_delete, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panels);
  layout->addLayout(bottom, 1);
}

}  // namespace duovex
