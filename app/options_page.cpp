/*
 * Builds the options page and ties its three number fields to the application's settings. The
 * constructor makes one stacked page per caption and fills the Database and Similar Images
 * Detecting pages. ShowSettings carries settings into the fields, each later change of a field is
 * written back at once by its slot, and StoreSettings copies all three fields together. Until
 * ShowSettings has run the fields hold their minimums, so StoreSettings must not come before it.
 */
#include "app/options_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/application.h"
#include "app/database_size.h"

namespace duovex {
namespace {

// The position in this array is also the index in kSheetNumbers and in the page stack; the
// constructor fetches pages 1 and 3 by number, so reordering captions means changing those too.
constexpr const char* kRows[5] = {"General", "Database", "Garbage", "Similar Images Detecting",
                                  "Rating Rules"};
constexpr int kSheetNumbers[5] = {7, 8, 9, 10, 11};  // TabSheet7 .. TabSheet11

QLabel* NamedLabel(int number, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("Label%1").arg(number));
  // Plain text keeps Qt from guessing whether a caption is rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// The range is set before the value because a new QSpinBox spans 0 to 99 and clamps what it is
// given.
QSpinBox* NumericField(int number, int minimum, int maximum, QWidget* parent) {
  auto* field = new QSpinBox(parent);
  field->setObjectName(QStringLiteral("SpinEdit%1").arg(number));
  field->setRange(minimum, maximum);
  field->setValue(minimum);
  return field;
}

}  // namespace

int HWMlpPercent(double hwmlp) {
  if (!std::isfinite(hwmlp)) return -1;
  const long double percent = (static_cast<long double>(hwmlp) - 1) * 100;
  if (percent < -1) return -1;
  if (percent > 1001) return 1001;
  // nearbyint rounds in the current mode, which is to nearest with ties to even.
  return static_cast<int>(std::nearbyintl(percent));
}

// The inverse for whole percentages: 5 gives 1.05, 0 gives 1 and 1000 gives 11.
double HWMlpFromPercent(int percent) {
  return static_cast<double>(static_cast<long double>(percent) / 100 + 1);
}

OptionsPage::OptionsPage(Application& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("TabSheet6"));

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox2"));
  for (const char* row : kRows) list_->addItem(QString::fromLatin1(row));
  list_->setFixedWidth(170);

  auto* strip = new QFrame(this);
  strip->setObjectName(QStringLiteral("Panel2"));
  strip->setFrameShape(QFrame::StyledPanel);
  auto* title = new QLabel(QString::fromLatin1(kRows[0]), strip);
  title->setObjectName(QStringLiteral("Label5"));
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  title->setFont(bold);
  auto* strip_layout = new QHBoxLayout(strip);
  strip_layout->addWidget(title);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl2"));
  // The pages must exist before the widget(1) and widget(3) lookups below, which would otherwise
  // return null.
  for (int i = 0; i < 5; ++i) AddSubPage(i, kRows[i]);

  // Database sub-page.
  QWidget* database = pages_->widget(1);
  auto_save_ = NumericField(4, 10, 10000, database);
  auto* optimize = new QPushButton(QStringLiteral("Optimize DataBase"), database);
  optimize->setObjectName(QStringLiteral("BitBtn13"));
  auto* gauge = new QProgressBar(database);
  gauge->setObjectName(QStringLiteral("Gauge6"));
  gauge->setRange(0, 100);
  gauge->setValue(0);
  auto* database_layout = new QGridLayout(database);
  database_layout->addWidget(NamedLabel(49, QStringLiteral("AutoSave DataBase every "), database), 0, 0);
  database_layout->addWidget(auto_save_, 0, 1);
  database_layout->addWidget(NamedLabel(50, QStringLiteral("iterations."), database), 0, 2);
  database_layout->addWidget(optimize, 1, 0);
  database_layout->addWidget(NamedLabel(53, QStringLiteral("Progress:"), database), 2, 0);
  database_layout->addWidget(gauge, 2, 1, 1, 2);
  database_layout->addWidget(NamedLabel(54, QStringLiteral("DataBase Size: "), database), 3, 0, 1, 3);
  // The empty last row takes the spare height, so the rows above stay together at the top.
  database_layout->setRowStretch(4, 1);

  // Similar Images Detecting sub-page.
  QWidget* similar = pages_->widget(3);
  difference_ = NumericField(5, 0, 500, similar);
  ratio_ = NumericField(6, 0, 1000, similar);
  auto* similar_layout = new QGridLayout(similar);
  similar_layout->addWidget(
      NamedLabel(55, QStringLiteral("Maximum difference between similar images:"), similar), 0, 0);
  similar_layout->addWidget(difference_, 0, 1);
  similar_layout->addWidget(
      NamedLabel(57,
                 QStringLiteral("Maximum difference between the (Height/Width) value of similar images:"),
                 similar),
      1, 0);
  similar_layout->addWidget(ratio_, 1, 1);
  similar_layout->setRowStretch(2, 1);

  // Connected only after the fields have their starting values, so building the page does not
  // overwrite the settings with minimums.
  connect(difference_, &QSpinBox::valueChanged, this, &OptionsPage::SpinEdit1Change);
  connect(ratio_, &QSpinBox::valueChanged, this, &OptionsPage::SpinEdit2Change);
  connect(auto_save_, &QSpinBox::valueChanged, this, &OptionsPage::SpinEdit3Change);

  // Made without a parent because addLayout below hands it to the outer layout.
  auto* right = new QVBoxLayout;
  right->addWidget(strip);
  right->addWidget(pages_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(right, 1);
}

// The index only picks the object name; the place in the stack comes from the order of calls, so
// the pages must be added in index order.
QWidget* OptionsPage::AddSubPage(int index, const char* caption) {
  auto* page = new QWidget(pages_);
  page->setObjectName(QStringLiteral("TabSheet%1").arg(kSheetNumbers[index]));
  page->setWindowTitle(QString::fromLatin1(caption));
  pages_->addWidget(page);
  return page;
}

void OptionsPage::ShowSettings() {
  Settings& settings = app_.settings;
  difference_->setValue(settings.Difference);
  // A changed value fires the slot, which writes the rounded percentage back: a factor of 1.054
  // shows as 5 and becomes 1.05. If the field already shows 5, no signal comes and the setting
  // keeps 1.054.
  ratio_->setValue(HWMlpPercent(settings.HWMlp));
  auto_save_->setValue(settings.AutoSaveInterval);
  ShowDatabaseSize(app_.toolkit, app_.data_folder());
}

void OptionsPage::StoreSettings() {
  Settings& settings = app_.settings;
  settings.Difference = difference_->value();
  settings.HWMlp = HWMlpFromPercent(ratio_->value());
  settings.AutoSaveInterval = auto_save_->value();
}

// The field accepts up to 500 but the setting is capped at 200. Entering 350 stores 350 for a
// moment, then setValue(200) fires this slot again; that nested call stores 200 and stops, as 200
// is not above the cap.
void OptionsPage::SpinEdit1Change() {
  app_.settings.Difference = difference_->value();
  if (app_.settings.Difference > 200) {
    difference_->setValue(200);
    app_.settings.Difference = 200;
  }
}

void OptionsPage::SpinEdit2Change() { app_.settings.HWMlp = HWMlpFromPercent(ratio_->value()); }

void OptionsPage::SpinEdit3Change() { app_.settings.AutoSaveInterval = auto_save_->value(); }

}  // namespace duovex
