/*
 * Creates the widgets of the option sub-pages and hands back pointers to the ones that are read,
 * written or connected later. BuildOptionsSubPages runs one builder per page; each builder appends
 * its page to the stack through SubPage, fills the column it gets back from top to bottom and
 * records its controls in the one OptionsControls passed along. The order of these calls decides
 * each page's index in the stack, which has to agree with kOptionsRows. Qt's parent widgets own
 * everything made here, so the pointers in OptionsControls are borrowed and hold only while the
 * pages exist. No signal is connected and no stored setting is applied at this stage.
 */
#include "window/options_sub_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/settings.h"
#include "ui/named_label.h"
#include "ui/radio_group.h"
#include "ui/spin_edit.h"
#include "window/keeper_order_list.h"

namespace duovex {
namespace {

// Runs parallel to kOptionsRows: index 3 gives TabSheet10 with the title "Similar Images
// Detecting". If kOptionsSubPageCount grows without a number being added here, the code still
// compiles and the missing entry becomes 0, so that page would be named TabSheet0.
constexpr int kSheetNumbers[kOptionsSubPageCount] = {7, 8, 9, 10, 11};  // TabSheet7..11

// Long texts wrap; short ones keep their line, so a caption is never cut.
QLabel* NamedLabel(int number, const char* text, QWidget* parent, bool wrap = false) {
  // The qualifier is needed: inside this function the plain name finds this four-parameter helper
  // first, which hides the function of the same name in duovex.
  QLabel* label =
      duovex::NamedLabel(QStringLiteral("Label%1").arg(number), QString::fromLatin1(text), parent);
  label->setWordWrap(wrap);
  return label;
}

// A template so that the widget comes back with its own type: a new control can be named and
// assigned to its OptionsControls field in one expression, without a cast. The object name is what
// findChild and style sheet selectors go by, so renaming one can break lookups that the compiler
// does not check.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Appends a page to the stack and returns its empty column. The index only picks the name and the
// title; it does not choose the position, because addWidget puts the page last. The builders must
// therefore run in index order on an empty stack, or row and page no longer match.
QVBoxLayout* SubPage(QStackedWidget& pages, int index) {
  auto* page = new QWidget(&pages);
  page->setObjectName(QStringLiteral("TabSheet%1").arg(kSheetNumbers[index]));
  page->setWindowTitle(QString::fromLatin1(kOptionsRows[index]));
  pages.addWidget(page);
  // Constructing the layout with the page as parent installs it there, which is why the builders
  // can get the page back from column->parentWidget().
  return new QVBoxLayout(page);
}

// The row is made without a parent; addLayout hands it to the column, which then owns it. Add the
// row to the column before putting widgets in, as done here, and they land on the right page.
QHBoxLayout* Row(QVBoxLayout* column) {
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  return row;
}

void BuildGeneral(QStackedWidget& pages, OptionsControls& c) {
  QVBoxLayout* column = SubPage(pages, 0);
  QWidget* page = column->parentWidget();
  c.CheckBox1 = Named(new QCheckBox(QStringLiteral("Cut Fields"), page), "CheckBox1");
  column->addWidget(c.CheckBox1);
  column->addWidget(NamedLabel(7,
                               "If this option is turned on, then before comparing image's fields "
                               "are cropped, if they are colored uniformly.",
                               page, true));
  c.ExtraFormatsBox = Named(
      new QCheckBox(
          QStringLiteral("Also find PNG, WebP, TIFF, HEIC/HEIF, AVIF and JPEG XL pictures"), page),
      "ExtraFormatsBox");
  column->addWidget(c.ExtraFormatsBox);
  c.RawFormatsBox =
      Named(new QCheckBox(QStringLiteral("Also find camera RAW pictures"), page), "RawFormatsBox");
  column->addWidget(c.RawFormatsBox);
  c.RawJpegDuplicatesBox =
      Named(new QCheckBox(QStringLiteral("Treat a RAW's own JPEG as a duplicate"), page),
            "RawJpegDuplicatesBox");
  column->addWidget(c.RawJpegDuplicatesBox);
  c.RemoteKeepersBox =
      Named(new QCheckBox(
                QStringLiteral("Remove a file whose only better copy is on another machine"), page),
            "RemoteKeepersBox");
  column->addWidget(c.RemoteKeepersBox);
  QHBoxLayout* threads = Row(column);
  threads->addWidget(new QLabel(QStringLiteral("Threads for loading (0: one per core):"), page));
  c.ThreadsBox = Named(new QSpinBox(page), "ThreadsBox");
  // QSpinBox holds typed and assigned values to this range, so a stored value above kMaxThreads
  // would show as kMaxThreads. The lower end has to stay 0, the value that stands for one thread
  // per core.
  c.ThreadsBox->setRange(0, kMaxThreads);
  threads->addWidget(c.ThreadsBox);
  threads->addStretch(1);
  column->addSpacing(12);
  QHBoxLayout* priority = Row(column);
  priority->addWidget(NamedLabel(26, "Process Priority:", page));
  c.ComboBox1 = Named(new QComboBox(page), "ComboBox1");
  // The order is part of the meaning: the positions match the indexes SetPriority takes, 0 IDLE, 1
  // NORMAL and 2 HIGH. Sorting the items or inserting one in between would make a choice stand for
  // another priority.
  c.ComboBox1->addItems({QStringLiteral("IDLE"), QStringLiteral("NORMAL"), QStringLiteral("HIGH")});
  priority->addWidget(c.ComboBox1);
  c.BitBtn4 = Named(new QPushButton(QStringLiteral("Apply"), page), "BitBtn4");
  priority->addWidget(c.BitBtn4);
  priority->addStretch(1);
  // Only the prefix is set here; the label names no priority until one is shown through
  // SetPriority.
  c.Label27 = NamedLabel(27, "Current Priority: ", page);
  column->addWidget(c.Label27);
  column->addWidget(NamedLabel(28, "Recommended value = IDLE", page));
  // The stretch takes the spare height and so keeps the controls together at the top. It must stay
  // the last item: a widget added after it would sink to the bottom edge of the page.
  column->addStretch(1);
}

void BuildDatabase(QStackedWidget& pages, OptionsControls& c) {
  QVBoxLayout* column = SubPage(pages, 1);
  QWidget* page = column->parentWidget();
  column->addWidget(NamedLabel(48,
                               "DataBase AutoSaving saves processed images in the DataBase while "
                               "process is in progress. That saves you from reprocessing "
                               "everything if an error would occur.",
                               page, true));
  c.CheckBox4 =
      Named(new QCheckBox(QStringLiteral("Allow DataBase AutoSaving"), page), "CheckBox4");
  column->addWidget(c.CheckBox4);
  QHBoxLayout* interval = Row(column);
  interval->addWidget(NamedLabel(49, "AutoSave DataBase every ", page));
  // The limits are wider than the advice below: 10 is accepted although 300-1000 is recommended.
  c.SpinEdit4 = Named(new SpinEdit(10, 10000, 5, page), "SpinEdit4");
  interval->addWidget(c.SpinEdit4);
  interval->addWidget(NamedLabel(50, "iterations.", page));
  interval->addStretch(1);
  column->addWidget(NamedLabel(51,
                               "Recommended value = 300-1000. DataBase AutoSaving is "
                               "resource-consuming, so don't use very small values.",
                               page, true));
  column->addSpacing(12);
  column->addWidget(NamedLabel(52,
                               "DataBase optimization decreases the size of DataBase by removing "
                               "the non-existing images from it.",
                               page, true));
  QHBoxLayout* optimize = Row(column);
  c.BitBtn13 = Named(new QPushButton(QStringLiteral("Optimize DataBase"), page), "BitBtn13");
  optimize->addWidget(c.BitBtn13);
  c.ImportFingerprintsButton = Named(
      new QPushButton(QStringLiteral("Import fingerprints..."), page), "ImportFingerprintsButton");
  c.ImportFingerprintsButton->setToolTip(
      QStringLiteral("Take the fingerprints of a bundle (.dvb) that duovex-cli fingerprint "
                     "--bundle made, here or on another machine"));
  optimize->addWidget(c.ImportFingerprintsButton);
  optimize->addStretch(1);
  // Starts without text and is filled after an import. It wraps, so a long result grows downwards
  // instead of widening the page.
  c.ImportFingerprintsResult = new QLabel(page);
  c.ImportFingerprintsResult->setObjectName(QStringLiteral("ImportFingerprintsResult"));
  c.ImportFingerprintsResult->setWordWrap(true);
  column->addWidget(c.ImportFingerprintsResult);
  QHBoxLayout* progress = Row(column);
  progress->addWidget(NamedLabel(53, "Progress:", page));
  c.Gauge6 = Named(new QProgressBar(page), "Gauge6");
  c.Gauge6->setRange(0, 100);
  // A progress bar that has never been given a value is in its reset state and shows no
  // percentage; setting 0 makes it start at 0 %.
  c.Gauge6->setValue(0);
  progress->addWidget(c.Gauge6, 1);
  c.Label54 = NamedLabel(54, "DataBase Size: ", page);
  column->addWidget(c.Label54);
  column->addStretch(1);
}

// The removal extras below the garbage folder's own controls, each off by default.
void BuildGarbageExtras(QVBoxLayout* column, QWidget* page, OptionsControls& c) {
  column->addSpacing(12);
  c.KeepStructureBox =
      Named(new QCheckBox(QStringLiteral("Keep the folder structure in the garbage folder"), page),
            "KeepStructureBox");
  c.KeepStructureBox->setToolTip(
      QStringLiteral("A removed file goes under its path below the scanned or new folder it "
                     "came from, that folder's name first, instead of into the garbage folder "
                     "itself."));
  column->addWidget(c.KeepStructureBox);
  QHBoxLayout* replace = Row(column);
  auto* replace_label = new QLabel(QStringLiteral("Byte-identical copies:"), page);
  replace->addWidget(replace_label);
  c.ReplaceWithBox = Named(new QComboBox(page), "ReplaceWithBox");
  // Position 0 is plain removal, followed by reflink, hard link and symbolic link. Code that goes
  // by the row number relies on this order, so a new choice belongs at the end.
  c.ReplaceWithBox->addItems({QStringLiteral("Remove them"), QStringLiteral("Replace by reflinks"),
                              QStringLiteral("Replace by hard links"),
                              QStringLiteral("Replace by symbolic links")});
  c.ReplaceWithBox->setToolTip(
      QStringLiteral("Instead of removing the worse file of a pair of byte-identical files, make "
                     "its path a link to the kept file. Pairs that are not byte-identical are "
                     "kept."));
  // A combo box has no caption of its own; the buddy link ties the label to it, which also lets
  // accessibility tools announce it by that text. The link can only be made once both widgets
  // exist.
  replace_label->setBuddy(c.ReplaceWithBox);
  replace->addWidget(c.ReplaceWithBox);
  replace->addStretch(1);
  c.SidecarsBox =
      Named(new QCheckBox(QStringLiteral("Move sidecars with their picture"), page), "SidecarsBox");
  c.SidecarsBox->setToolTip(
      QStringLiteral("Files beside a removed picture with its name and one of these extensions "
                     "go with it, and come back with it on Undo. Sidecars are never erased."));
  column->addWidget(c.SidecarsBox);
  QHBoxLayout* extensions = Row(column);
  auto* extensions_label = new QLabel(QStringLiteral("Sidecar extensions:"), page);
  extensions->addWidget(extensions_label);
  c.SidecarExtensionsEdit = Named(new QLineEdit(page), "SidecarExtensionsEdit");
  extensions_label->setBuddy(c.SidecarExtensionsEdit);
  // The stretch factor gives the edit field all the width the label leaves, as a list of
  // extensions can be long.
  extensions->addWidget(c.SidecarExtensionsEdit, 1);
  c.SidecarTwinsBox =
      Named(new QCheckBox(QStringLiteral("Also a RAW's JPEG twin, and a JPEG's RAW twin"), page),
            "SidecarTwinsBox");
  column->addWidget(c.SidecarTwinsBox);
}

void BuildGarbage(QStackedWidget& pages, OptionsControls& c) {
  QVBoxLayout* column = SubPage(pages, 2);
  QWidget* page = column->parentWidget();
  c.CheckBox3 =
      Named(new QCheckBox(QStringLiteral("No delete, move to Garbage"), page), "CheckBox3");
  column->addWidget(c.CheckBox3);
  column->addWidget(NamedLabel(46,
                               "If this option is turned on, deleted files are moved to Garbage "
                               "instead of being erased.",
                               page, true));
  // Nothing here makes this box and CheckBox3 exclude each other: they are separate check boxes
  // and both can be ticked at once.
  c.UseSystemTrashBox =
      Named(new QCheckBox(QStringLiteral("Move removed files to the system trash"), page),
            "UseSystemTrashBox");
  c.UseSystemTrashBox->setToolTip(
      QStringLiteral("Removed files go to the desktop's trash, neither to the garbage folder nor "
                     "erased."));
  column->addWidget(c.UseSystemTrashBox);
  column->addSpacing(12);
  QHBoxLayout* browse = Row(column);
  c.BitBtn12 = Named(new QPushButton(QStringLiteral("Browse..."), page), "BitBtn12");
  browse->addWidget(c.BitBtn12);
  browse->addStretch(1);
  // A long path is cut at the page's edge rather than widening the window; the hint shows it.
  c.Label47 = NamedLabel(47, "", page);
  c.Label47->setMinimumWidth(1);
  // An unwrapped QLabel asks for the width of its whole text. Ignored keeps that wish out of the
  // layout's calculation: on a page 400 pixels wide, a path that needs 900 still gets 400.
  c.Label47->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(c.Label47);
  // Has to come before the stretch, since the extras go into the same column and add no stretch of
  // their own.
  BuildGarbageExtras(column, page, c);
  column->addStretch(1);
}

void BuildSimilar(QStackedWidget& pages, OptionsControls& c) {
  QVBoxLayout* column = SubPage(pages, 3);
  QWidget* page = column->parentWidget();
  // Captions sit in column 0 and fields in column 1; the recommendations in rows 1 and 4 span both
  // columns.
  auto* fields = new QGridLayout;
  column->addLayout(fields);
  fields->addWidget(NamedLabel(55, "Maximum difference between similar images:", page, true), 0, 0);
  // The field's range is wider than the setting's: 350 can be entered, and SpinEdit1Change is what
  // caps it at 200.
  c.SpinEdit5 = Named(new SpinEdit(0, 500, 3, page), "SpinEdit5");
  // The caption beside it may wrap to several lines; aligned to the top, the field stays level
  // with the first one.
  fields->addWidget(c.SpinEdit5, 0, 1, Qt::AlignTop);
  fields->addWidget(NamedLabel(56,
                               "Recommended value = 13-80. But remember, that some of the similar "
                               "images may not be found. In this case, use larger values.",
                               page, true),
                    1, 0, 1, 2);
  // Row 2 holds no widget and serves only as a 12-pixel gap between the two settings. New rows
  // must not reuse it.
  fields->setRowMinimumHeight(2, 12);
  fields->addWidget(
      NamedLabel(57, "Maximum difference between the (Height/Width) value of similar images:", page,
                 true),
      3, 0);
  // A percentage on top of 1, converted by HWMlpFromPercent: 15 gives 1.15, 0 gives 1 and the
  // upper limit 1000 gives 11.
  c.SpinEdit6 = Named(new SpinEdit(0, 1000, 4, page), "SpinEdit6");
  fields->addWidget(c.SpinEdit6, 3, 1, Qt::AlignTop);
  fields->addWidget(NamedLabel(58, "Recommended value = 10-20 %", page), 4, 0, 1, 2);
  fields->setColumnStretch(0, 1);
  column->addSpacing(12);
  c.TolerantBox = Named(new QCheckBox(QStringLiteral("Tolerant matching"), page), "TolerantBox");
  column->addWidget(c.TolerantBox);
  auto* tolerant_note = new QLabel(
      QStringLiteral("Also finds pictures with a uniform border, another brightness, a mirror "
                     "image or a turn of each other, and reads the turn a camera stored. It "
                     "cuts borders for this second look only: the plain search finds what it "
                     "finds without it."),
      page);
  tolerant_note->setWordWrap(true);
  column->addWidget(tolerant_note);
  // Left enabled here; making it follow TolerantBox is the job of the code that connects the
  // handlers.
  c.TolerantCropsBox = Named(
      new QCheckBox(
          QStringLiteral("Also find crops of up to a tenth per side (slow on large runs)"), page),
      "TolerantCropsBox");
  column->addWidget(c.TolerantCropsBox);
  c.AcrossFoldersBox = Named(
      new QCheckBox(QStringLiteral("Only across folders: leave out pairs within one folder"), page),
      "AcrossFoldersBox");
  column->addWidget(c.AcrossFoldersBox);
  column->addStretch(1);
}

void BuildRating(QStackedWidget& pages, OptionsControls& c) {
  QVBoxLayout* column = SubPage(pages, 4);
  QWidget* page = column->parentWidget();
  QHBoxLayout* groups = Row(column);
  // Both groups list the "bigger is better" choice first, so the same button position means the
  // same direction in each. Swapping the texts of one group would reverse what its index says.
  c.RadioGroup4 = Named(new RadioGroup(QStringLiteral("File Size"),
                                       {QStringLiteral("Bigger Size = Better File"),
                                        QStringLiteral("Smaller Size = Better File")},
                                       page),
                        "RadioGroup4");
  c.RadioGroup3 = Named(new RadioGroup(QStringLiteral("Resolution"),
                                       {QStringLiteral("Bigger Resolution = Better File"),
                                        QStringLiteral("Smaller Resolution = Better File")},
                                       page),
                        "RadioGroup3");
  groups->addWidget(c.RadioGroup4);
  groups->addWidget(c.RadioGroup3);

  auto* effect =
      Named(new QGroupBox(QStringLiteral("Resolution and FileSize affect of File Rating"), page),
            "GroupBox13");
  auto* effect_layout = new QVBoxLayout(effect);
  auto* slider_row = new QHBoxLayout;
  effect_layout->addLayout(slider_row);
  slider_row->addWidget(NamedLabel(59, "Resolution", effect));
  c.TrackBar2 = Named(new QSlider(Qt::Horizontal, effect), "TrackBar2");
  // Eleven positions with 5 in the middle, which corresponds to the recommended 50%.
  c.TrackBar2->setRange(0, 10);
  c.TrackBar2->setTickInterval(1);
  c.TrackBar2->setTickPosition(QSlider::TicksBelow);
  // The default page step of a QSlider is 10, which on this range would jump from one end to the
  // other with a single click in the groove or Page Up.
  c.TrackBar2->setPageStep(1);
  slider_row->addWidget(c.TrackBar2, 1);
  slider_row->addWidget(NamedLabel(60, "File Size", effect));
  effect_layout->addWidget(NamedLabel(61,
                                      "That option represents the ratio between the affects of "
                                      "Resolution and File Size on the File Rating.",
                                      effect, true));
  effect_layout->addWidget(NamedLabel(62, "Recommended value = 50%", effect));
  column->addWidget(effect);
  c.KeepByRulesBox = Named(new QCheckBox(QStringLiteral("Choose the file to keep by rules"), page),
                           "KeepByRulesBox");
  column->addWidget(c.KeepByRulesBox);
  // The object name differs from the field's name: a lookup by name has to ask for
  // KeeperRulesOrder, not KeeperRulesList.
  c.KeeperRulesList = Named(new KeeperOrderList(page), "KeeperRulesOrder");
  column->addWidget(c.KeeperRulesList);
  auto* rules_note = new QLabel(
      QStringLiteral(
          "Auto Delete and Keep best then keep the file the first deciding rule "
          "picks: protected folders first, then the ticked rules from the top, then name "
          "order; the Folders page's preferred folders come first to last."),
      page);
  rules_note->setWordWrap(true);
  column->addWidget(rules_note);
  column->addStretch(1);
}

}  // namespace

OptionsControls BuildOptionsSubPages(QStackedWidget& pages) {
  // The braces set every pointer to null, so a field that no builder fills is null rather than
  // indeterminate.
  OptionsControls controls{};
  // Keep these calls in the order of kOptionsRows: General becomes page 0 and Rating Rules page 4
  // because each call appends one page.
  BuildGeneral(pages, controls);
  BuildDatabase(pages, controls);
  BuildGarbage(pages, controls);
  BuildSimilar(pages, controls);
  BuildRating(pages, controls);
  return controls;
}

}  // namespace duovex
