/*
 * Shows the program's settings on a stack of sub-pages chosen from a list, and writes each change
 * into app_.settings as it is made. The constructor builds the controls and connects their
 * handlers; ShowSettings then loads the settings through those same controls, so the handlers run
 * for loaded values too. StoreSettings reads a few values back before a save, among them the
 * garbage folder, which is held in garbage_. The database jobs and the file boxes go through
 * events_, and the jobs lock the other working pages while they run.
 */
#include "window/options_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/database_size.h"
#include "app/operations.h"
#include "ui/desktop_services.h"
#include "ui/list_box.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/spin_edit.h"
#include "window/controls.h"
#include "window/decisions_page.h"
#include "window/keeper_order_list.h"
#include "window/report_errors.h"

namespace duovex {
namespace {

// Indexed by the ProcessPriority setting, which is also the row in ComboBox1, so the order here
// must match that list.
constexpr const char* kPriorityNames[3] = {"IDLE", "NORMAL", "HIGH"};
// The Folders, Process and Results pages and the button that starts the optimisation. The
// fingerprint import locks the same set, so neither job can be joined by a run, a removal or an
// optimisation.
constexpr Control kLockedWhileOptimizing[] = {Control::TabSheet1, Control::TabSheet3,
                                              Control::TabSheet4, Control::BitBtn13};

// Enter clicks the window's default button while that button can be used, that is while its
// sub-page is shown and enabled (a shortcut of a hidden or disabled widget does not fire).
void MakeDefaultButton(QPushButton* button) {
  // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), button);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
  }
}

}  // namespace

// Turns the stored multiplier into whole percent above 1: 1.05 gives 5, and 1.054 gives 5.4,
// rounded to 5. Results are held to -1 to 1001 before the cast, because a huge multiplier would
// not fit an int: 0.5 would be -50 and gives -1, 20 would be 1900 and gives 1001.
int HWMlpPercent(double hwmlp) {
  // NaN would pass both comparisons below and reach the cast. Infinity ends here as well, so it
  // gives -1 and not 1001.
  if (!std::isfinite(hwmlp)) return -1;
  const long double percent = (static_cast<long double>(hwmlp) - 1) * 100;
  if (percent < -1) return -1;
  if (percent > 1001) return 1001;
  // nearbyint rounds in the current mode, which is to nearest with ties to even.
  return static_cast<int>(std::nearbyintl(percent));
}

// The way back from HWMlpPercent: 5 gives 1.05. The sum is made in long double and rounded to
// double once, at the end.
double HWMlpFromPercent(int percent) {
  return static_cast<double>(static_cast<long double>(percent) / 100 + 1);
}

OptionsPage::OptionsPage(Application& app, WindowEvents& events, QWidget* parent)
    : QWidget(parent), app_(app), events_(events) {
  setObjectName(QStringLiteral("TabSheet6"));

  list_ = new ListBox(this);
  list_->setObjectName(QStringLiteral("ListBox2"));
  QStringList rows;
  for (const char* row : kOptionsRows) rows << QString::fromLatin1(row);
  // One index serves for both the row and the page in pages_. This row must therefore stay last,
  // just as decisions_page_ is added after the settings' sub-pages; SelectOptionsPage knows it by
  // the index kOptionsSubPageCount.
  rows << QStringLiteral("Decisions");
  list_->setModel(new QStringListModel(rows, list_));
  list_->setFixedWidth(170);

  auto* strip = new QFrame(this);
  strip->setObjectName(QStringLiteral("Panel2"));
  strip->setFrameShape(QFrame::StyledPanel);
  title_ = new QLabel(QString::fromLatin1(kOptionsRows[0]), strip);
  title_->setObjectName(QStringLiteral("Label5"));
  title_->setTextFormat(Qt::PlainText);
  QFont bold = title_->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  title_->setFont(bold);
  auto* strip_layout = new QHBoxLayout(strip);
  strip_layout->addWidget(title_);

  // The sub-pages have no tabs of their own: only the list switches them.
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl2"));
  c_ = BuildOptionsSubPages(*pages_);
  decisions_page_ = new DecisionsPage(app_, events_, pages_);
  pages_->addWidget(decisions_page_);
  // Enter then applies the chosen priority, as a click on the button does.
  MakeDefaultButton(c_.BitBtn4);

  auto* right = new QVBoxLayout;
  right->addWidget(strip);
  right->addWidget(pages_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(list_);
  layout->addLayout(right, 1);

  connect(list_, &ListBox::MouseUp, this, &OptionsPage::ListBox2MouseUp);
  connect(list_, &ListBox::KeyUp, this, &OptionsPage::ListBox2KeyUp);
  // toggled, valueChanged and ItemChanged fire for the program's changes too, which is what
  // makes ShowSettings pass the loaded values through these handlers.
  connect(c_.CheckBox1, &QCheckBox::toggled, this, &OptionsPage::CheckBox1Click);
  connect(c_.ExtraFormatsBox, &QCheckBox::toggled, this, &OptionsPage::ExtraFormatsBoxClick);
  connect(c_.RawFormatsBox, &QCheckBox::toggled, this,
          [this](bool on) { app_.settings.RawFormats = on; });
  connect(c_.RawJpegDuplicatesBox, &QCheckBox::toggled, this,
          [this](bool on) { app_.settings.RawJpegDuplicates = on; });
  connect(c_.RemoteKeepersBox, &QCheckBox::toggled, this,
          [this](bool on) { app_.settings.RemoteKeepers = on; });
  connect(c_.ThreadsBox, &QSpinBox::valueChanged, this, &OptionsPage::ThreadsBoxChange);
  // Switching tolerant matching off only greys the crops box; its tick and its setting stay for
  // the next time.
  connect(c_.TolerantBox, &QCheckBox::toggled, this, [this] {
    app_.settings.TolerantMatching = c_.TolerantBox->isChecked();
    c_.TolerantCropsBox->setEnabled(c_.TolerantBox->isChecked());
  });
  connect(c_.TolerantCropsBox, &QCheckBox::toggled, this,
          [this](bool on) { app_.settings.TolerantCrops = on; });
  connect(c_.AcrossFoldersBox, &QCheckBox::toggled, this,
          [this](bool on) { app_.settings.AcrossFoldersOnly = on; });
  connect(c_.KeepByRulesBox, &QCheckBox::toggled, this, [this](bool on) {
    app_.settings.KeepByRules = on;
    c_.KeeperRulesList->setEnabled(on);
  });
  connect(c_.KeeperRulesList, &KeeperOrderList::TextChanged, this,
          [this](const QString& text) { app_.settings.KeeperRules = text.toStdString(); });
  connect(c_.CheckBox3, &QCheckBox::toggled, this, &OptionsPage::CheckBox3Click);
  connect(c_.UseSystemTrashBox, &QCheckBox::toggled, this, &OptionsPage::UseSystemTrashBoxClick);
  connect(c_.KeepStructureBox, &QCheckBox::toggled, this,
          [this](bool on) { app_.settings.GarbageKeepStructure = on; });
  // A combo box without a selection reports -1, which is stored as the first choice.
  connect(c_.ReplaceWithBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { app_.settings.ReplaceWith = std::max(index, 0); });
  connect(c_.SidecarsBox, &QCheckBox::toggled, this, &OptionsPage::SidecarsBoxClick);
  connect(c_.SidecarExtensionsEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { app_.settings.SidecarExtensions = text.toStdString(); });
  connect(c_.SidecarTwinsBox, &QCheckBox::toggled, this,
          [this](bool on) { app_.settings.SidecarTwins = on; });
  connect(c_.CheckBox4, &QCheckBox::toggled, this, &OptionsPage::CheckBox4Click);
  connect(c_.SpinEdit5, &SpinEdit::valueChanged, this, &OptionsPage::SpinEdit1Change);
  connect(c_.SpinEdit6, &SpinEdit::valueChanged, this, &OptionsPage::SpinEdit2Change);
  connect(c_.SpinEdit4, &SpinEdit::valueChanged, this, &OptionsPage::SpinEdit3Change);
  connect(c_.SpinEdit5, &SpinEdit::Exited, this, &OptionsPage::SpinEdit1Exit);
  connect(c_.SpinEdit6, &SpinEdit::Exited, this, &OptionsPage::SpinEdit2Exit);
  connect(c_.SpinEdit4, &SpinEdit::Exited, this, &OptionsPage::SpinEdit3Exit);
  connect(c_.RadioGroup4, &RadioGroup::ItemChanged, this, &OptionsPage::RadioGroup1Click);
  connect(c_.RadioGroup3, &RadioGroup::ItemChanged, this, &OptionsPage::RadioGroup2Click);
  connect(c_.TrackBar2, &QSlider::valueChanged, this, &OptionsPage::TrackBar1Change);
  connect(c_.BitBtn4, &QPushButton::clicked, this, &OptionsPage::BitBtn4Click);
  connect(c_.BitBtn13, &QPushButton::clicked, this, &OptionsPage::BitBtn10Click);
  connect(c_.BitBtn12, &QPushButton::clicked, this, &OptionsPage::BitBtn12Click);
  connect(c_.ImportFingerprintsButton, &QPushButton::clicked, this,
          &OptionsPage::ImportFingerprintsClick);
}

// s refers to the live settings, not to a copy. Each setter below that changes its control runs
// the connected handler, which writes into the same object, so a value the control alters on the
// way in is altered in the settings too.
void OptionsPage::ShowSettings() {
  const Settings& s = app_.settings;
  SetPriority(s.ProcessPriority);                 // step 2
  ShowGarbageFolder(s.Garbage);                   // step 4
  c_.CheckBox3->setChecked(s.AllowGarbage);       // step 5
  c_.SpinEdit5->setValue(s.Difference);           // step 6
  c_.SpinEdit6->setValue(HWMlpPercent(s.HWMlp));  // step 7
  c_.CheckBox4->setChecked(s.AllowAutoSaving);    // step 9
  c_.SpinEdit4->setValue(s.AutoSaveInterval);     // step 10
  c_.CheckBox1->setChecked(s.CutFields);          // step 11
  c_.ExtraFormatsBox->setChecked(s.ExtraFormats);
  c_.RawFormatsBox->setChecked(s.RawFormats);
  c_.RawJpegDuplicatesBox->setChecked(s.RawJpegDuplicates);
  c_.RemoteKeepersBox->setChecked(s.RemoteKeepers);
  c_.UseSystemTrashBox->setChecked(s.UseSystemTrash);
  c_.ThreadsBox->setValue(s.Threads);
  c_.TolerantBox->setChecked(s.TolerantMatching);
  c_.TolerantCropsBox->setChecked(s.TolerantCrops);
  // The crop pass runs only with tolerant matching.
  c_.TolerantCropsBox->setEnabled(s.TolerantMatching);
  c_.AcrossFoldersBox->setChecked(s.AcrossFoldersOnly);
  c_.KeeperRulesList->SetText(QString::fromStdString(s.KeeperRules));
  c_.KeepByRulesBox->setChecked(s.KeepByRules);
  // Set here as well as in the handler: a box that already has the loaded state does not emit
  // toggled, and the list would keep the wrong state.
  c_.KeeperRulesList->setEnabled(s.KeepByRules);
  c_.KeepStructureBox->setChecked(s.GarbageKeepStructure);
  c_.ReplaceWithBox->setCurrentIndex(s.ReplaceWith);
  c_.SidecarExtensionsEdit->setText(QString::fromStdString(s.SidecarExtensions));
  c_.SidecarTwinsBox->setChecked(s.SidecarTwins);
  c_.SidecarsBox->setChecked(s.MoveSidecars);
  // Called directly for the same reason, so the extension field and the twins box follow the
  // setting even when the tick did not change.
  SidecarsBoxClick();
  SelectOptionsPage(s.OptionsListPosition);                // step 12
  // Item 0 stands for true and item 1 for false, which is how RadioGroup1Click and
  // RadioGroup2Click read the groups back.
  c_.RadioGroup4->SetItemIndex(s.FileSizeIsGood ? 0 : 1);  // step 16
  c_.RadioGroup3->SetItemIndex(s.ResolutionIsGood ? 0 : 1);
  c_.TrackBar2->setValue(s.ResolutionEffectOnRating);  // step 17
  ShowDatabaseSize();                                  // step 18
}

// The window calls this when it gathers the controls' values for a save. Most settings are missing
// here because their handlers have already stored them.
void OptionsPage::StoreSettings() {
  Settings& s = app_.settings;
  s.Garbage = garbage_;                               // step 1
  s.AllowGarbage = c_.CheckBox3->isChecked();         // step 2
  s.Difference = c_.SpinEdit5->value();               // step 3
  // The field holds whole percent, so a finer multiplier does not survive: 1.054 is shown as 5 and
  // stored as 1.05.
  s.HWMlp = HWMlpFromPercent(c_.SpinEdit6->value());  // step 4
  s.AllowAutoSaving = c_.CheckBox4->isChecked();      // step 6
  s.AutoSaveInterval = c_.SpinEdit4->value();         // step 7
}

// Applies the priority to the process and shows it, but does not store it; BitBtn4Click does that
// first. ShowSettings calls it too, so the saved priority takes effect at start-up. An index
// outside 0 to 2 leaves the process as it is, clears the selection and shows no name after
// "Current Priority: ".
void OptionsPage::SetPriority(int index) {
  const bool known = index >= 0 && index < 3;
  if (known) events_.SetProcessPriority(index);
  c_.ComboBox1->setCurrentIndex(known ? index : -1);
  c_.Label27->setText(QStringLiteral("Current Priority: ") +
                      (known ? QString::fromLatin1(kPriorityNames[index]) : QString()));
}

void OptionsPage::SelectOptionsPage(int index) {
  // The decisions' row follows the settings' rows and is never stored as the list's position.
  if (index == kOptionsSubPageCount) {
    title_->setText(QStringLiteral("Decisions"));
    pages_->setCurrentIndex(index);
    // Read anew at every showing, since decisions can also be made on the Results page and in the
    // compare window.
    decisions_page_->Refresh();
    return;
  }
  // A stored position outside the list falls back to the first sub-page, and the line below writes
  // the corrected value over it.
  if (index < 0 || index >= kOptionsSubPageCount) index = 0;
  app_.settings.OptionsListPosition = index;
  title_->setText(QString::fromLatin1(kOptionsRows[index]));
  pages_->setCurrentIndex(index);
}

void OptionsPage::ShowDatabaseSize() {
  ReportErrors(events_, [&] { ReportDatabaseSize(events_, app_.data_folder()); });
}

// Only the release of the left button on a row switches the sub-page; a negative row means that no
// row was hit.
void OptionsPage::ListBox2MouseUp(Qt::MouseButton button, int row) {
  if (button != Qt::LeftButton || row < 0) return;
  SelectOptionsPage(row);
}

// Acts on the release of the key, when the list has already moved its selection, so SelectedRow
// gives the new row. Keys that do not move the selection are ignored.
void OptionsPage::ListBox2KeyUp(int key) {
  if (!ListBox::IsNavigationKey(key)) return;
  const int row = list_->SelectedRow();
  // With no selected row there is no sub-page to show.
  if (row < 0) return;
  SelectOptionsPage(row);
}

void OptionsPage::CheckBox1Click() { app_.settings.CutFields = c_.CheckBox1->isChecked(); }
void OptionsPage::ExtraFormatsBoxClick() {
  app_.settings.ExtraFormats = c_.ExtraFormatsBox->isChecked();
}
void OptionsPage::ThreadsBoxChange() { app_.settings.Threads = c_.ThreadsBox->value(); }
void OptionsPage::CheckBox3Click() { app_.settings.AllowGarbage = c_.CheckBox3->isChecked(); }
void OptionsPage::UseSystemTrashBoxClick() {
  app_.settings.UseSystemTrash = c_.UseSystemTrashBox->isChecked();
  // The trash wins over the garbage box (see MethodOf); the box says nothing while it does.
  c_.CheckBox3->setEnabled(!app_.settings.UseSystemTrash);
}
void OptionsPage::SidecarsBoxClick() {
  app_.settings.MoveSidecars = c_.SidecarsBox->isChecked();
  // The list and the twins mean nothing while sidecars stay.
  c_.SidecarExtensionsEdit->setEnabled(app_.settings.MoveSidecars);
  c_.SidecarTwinsBox->setEnabled(app_.settings.MoveSidecars);
}
void OptionsPage::CheckBox4Click() { app_.settings.AllowAutoSaving = c_.CheckBox4->isChecked(); }

// Holds Difference to 200. For 250 the setting is first 250, then setValue(200) changes the field
// and enters this handler again, which stores 200. The Results page's slider writes its limit
// through this field too, so its moves also pass here.
void OptionsPage::SpinEdit1Change() {
  app_.settings.Difference = c_.SpinEdit5->value();
  if (app_.settings.Difference > 200) {
    c_.SpinEdit5->setValue(200);
    app_.settings.Difference = 200;
  }
}

void OptionsPage::SpinEdit2Change() {
  app_.settings.HWMlp = HWMlpFromPercent(c_.SpinEdit6->value());
}

void OptionsPage::SpinEdit3Change() { app_.settings.AutoSaveInterval = c_.SpinEdit4->value(); }

// An emptied field becomes "0" when it is left; the field then clamps that to its minimum.
void OptionsPage::SpinEdit1Exit() {
  if (c_.SpinEdit5->FieldText().isEmpty()) c_.SpinEdit5->SetFieldText(QStringLiteral("0"));
}
void OptionsPage::SpinEdit2Exit() {
  if (c_.SpinEdit6->FieldText().isEmpty()) c_.SpinEdit6->SetFieldText(QStringLiteral("0"));
}
void OptionsPage::SpinEdit3Exit() {
  if (c_.SpinEdit4->FieldText().isEmpty()) c_.SpinEdit4->SetFieldText(QStringLiteral("0"));
}

void OptionsPage::RadioGroup1Click() {
  app_.settings.FileSizeIsGood = c_.RadioGroup4->ItemIndex() == 0;
}

void OptionsPage::RadioGroup2Click() {
  app_.settings.ResolutionIsGood = c_.RadioGroup3->ItemIndex() == 0;
}

void OptionsPage::TrackBar1Change() {
  app_.settings.ResolutionEffectOnRating = c_.TrackBar2->value();
}

// Choosing a row in ComboBox1 has no effect on its own in this class; the setting and the running
// process change only here.
void OptionsPage::BitBtn4Click() {
  const int index = c_.ComboBox1->currentIndex();
  if (index < 0) return;  // the fixed list always has a selection once the window is shown
  app_.settings.ProcessPriority = index;
  SetPriority(index);
}

// Runs the database optimisation with the other working pages locked, from BitBtn13. The order
// matters: lock, work, unlock, then return to this page.
void OptionsPage::BitBtn10Click() {
  // The Options page stays usable: the optimisation processes pending messages, and nothing on
  // this page touches the database.
  for (Control control : kLockedWhileOptimizing) events_.SetEnabled(control, false);
  // Errors are handled inside ReportErrors so that control comes back here and reaches the
  // unlocking loop.
  ReportErrors(events_, [&] { OptimizeDatabase(app_); });
  // Unlocked after a failure too (a database that could not be saved, for instance), so an
  // error never leaves the window unusable.
  for (Control control : kLockedWhileOptimizing) events_.SetEnabled(control, true);
  // Ends on the Options page, whichever page was brought up while messages were processed.
  events_.SetActivePage(kOptionsPage);
}

// Asks for a bundle file, imports it and shows the outcome beside the button. Cancelling the file
// box returns before anything is locked or any text changes.
void OptionsPage::ImportFingerprintsClick() {
  const std::optional<std::string> bundle =
      events_.OpenFileBox(kBundleFileFilter, app_.exe_folder());
  if (!bundle) return;
  // Locked as for an optimisation: the import processes messages and changes the database.
  for (Control control : kLockedWhileOptimizing) events_.SetEnabled(control, false);
  // This button is not in kLockedWhileOptimizing, so it is disabled by hand; otherwise a second
  // click while messages are processed would start an import inside the import.
  c_.ImportFingerprintsButton->setEnabled(false);
  c_.ImportFingerprintsResult->setText(QStringLiteral("Importing fingerprints..."));
  // Stays empty if the import fails with an error, which is how the code below tells a failure
  // from an import that finished with some entries skipped.
  std::optional<FingerprintImport> done;
  ReportErrors(events_, [&] { done = ImportFingerprints(app_, {*bundle}); });
  for (Control control : kLockedWhileOptimizing) events_.SetEnabled(control, true);
  c_.ImportFingerprintsButton->setEnabled(true);
  if (!done) {
    c_.ImportFingerprintsResult->setText(QStringLiteral("Nothing was imported."));
    return;
  }
  c_.ImportFingerprintsResult->setText(ToQt(done->summary));
  if (!done->report.problems.empty()) {
    std::string text = "Some entries of " + *bundle + " were skipped:";
    // At most 20 problems are listed, to keep the message box to a readable height: 23 problems
    // show the first 20 and then "... and 3 more".
    const std::size_t shown = std::min<std::size_t>(done->report.problems.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + done->report.problems[i];
    if (shown < done->report.problems.size()) {
      text += "\n... and " + std::to_string(done->report.problems.size() - shown) + " more";
    }
    events_.services().ShowError(this, ToQt(text));
  }
}

// Cancelling the box keeps the present folder. ShowGarbageFolder must come before the assignment,
// because it is what puts the new folder into garbage_.
void OptionsPage::BitBtn12Click() {
  const std::optional<std::string> folder = events_.BrowseFolder("Garbage...");
  if (!folder) return;
  ShowGarbageFolder(*folder);
  app_.settings.Garbage = garbage_;
}

// Changes only what the page holds and shows; storing the folder in the settings is left to the
// caller or to StoreSettings. garbage_ keeps the path as it was given, so nothing has to be read
// back from the label's text.
void OptionsPage::ShowGarbageFolder(const std::string& folder) {
  garbage_ = folder;
  c_.Label47->setText(ToQt(folder));
  // Qt takes a tool tip that looks like markup for rich text, and a folder name may contain such
  // characters.
  c_.Label47->setToolTip(PlainToolTip(ToQt(folder)));
}

}  // namespace duovex
