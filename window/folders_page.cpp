/*
 * Lets the user pick a folder in a tree on the left and put it into one of five lists on the
 * right. A list's index, 0 to 4, ties together its caption, settings section, button, widget and
 * the app's folder list behind it. Edits go to that folder list first and the widget is refreshed
 * from it; buttons, keys, menu and drops share a few helpers for this. The tree fills in the
 * background, so OpenAt leaves a pending path that a timer keeps scrolling to while rows still
 * arrive.
 */
#include "window/folders_page.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/application.h"
#include "collect/folder_list_editing.h"
#include "core/settings_store.h"
#include "ui/folder_check_list.h"
#include "ui/named_label.h"
#include "ui/qt_text.h"
#include "window/folder_list_actions.h"

namespace duovex {
namespace {

// The tables below and the models array in the constructor are read with the same index, so a new
// list needs an entry at the same place in each.
constexpr int kLists = 5;
constexpr const char* kListCaptions[kLists] = {
    "Already scanned folders (Including subfolder if checked)",
    "New folders (Including subfolder if checked). Warning: New folders override old ones!",
    "Exclude folders (Including subfolder if checked)",
    "Protected folders (never removed; including subfolders if checked)",
    "Preferred folders (with keeper rules: their copy is kept, the first listed first)",
};
constexpr const char* kSections[kLists] = {kScannedSection, kNewSection, kExcludedSection,
                                           kProtectedSection, kPreferredSection};
constexpr const char* kButtonNames[kLists] = {"BitBtn1", "BitBtn2", "BitBtn3", "ProtectButton",
                                              "PreferButton"};
constexpr const char* kLabelNames[kLists] = {"Label2", "Label3", "Label4", "ProtectLabel",
                                             "PreferLabel"};
// These two must stay behind the first three lists: SaveFolderLists tells them apart by i >=
// kProtectedList, and the constructor wires them with lambdas instead of named handlers.
constexpr int kProtectedList = 3;
constexpr int kPreferredList = 4;
constexpr const char* kAddHints[kLists] = {
    "Add the folder chosen on the left to the already scanned folders",
    "Add the folder chosen on the left to the new folders",
    "Add the folder chosen on the left to the excluded folders",
    "Add the folder chosen on the left to the protected folders (never removed)",
    "Add the folder chosen on the left to the preferred folders of the keeper rules",
};

}  // namespace

FoldersPage::FoldersPage(Application& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("TabSheet1"));

  folders_ = new QFileSystemModel(this);
  // Folders only; hidden folders (names starting with '.') are not offered.
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folders_->setReadOnly(true);

  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("DirectoryListBox1"));
  tree_->setModel(folders_);
  // Column 0 holds the name; the file details in the other columns are hidden.
  for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->setHeaderHidden(true);
  tree_->setFixedWidth(249);

  drives_ = new QComboBox(this);
  drives_->setObjectName(QStringLiteral("DriveComboBox1"));
  // The root is put in by hand, so it is offered even if no mounted volume reports it; the
  // contains test below keeps it from appearing twice.
  QStringList roots{QStringLiteral("/")};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // Containers bind-mount single files (/etc/hosts and the like); only folders are drives.
    if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir() &&
        !roots.contains(volume.rootPath())) {
      roots << volume.rootPath();
    }
  }
  // Sorting puts "/" first, as it begins every other absolute path, and the empty combo box then
  // makes it the current drive.
  roots.sort();
  drives_->addItems(roots);
  drives_->setFixedWidth(249);
  // Connected after the box is filled, so filling it does not call ShowDrive; the constructor's
  // last line does that once everything exists.
  connect(drives_, &QComboBox::currentTextChanged, this, &FoldersPage::ShowDrive);
  // The tree reads folders in the background and adds their rows in batches: the folder it
  // opened at moves down as its parents' rows arrive. Until the user chooses another folder, or
  // for a few seconds, each batch above it scrolls it back into view.
  scroll_timer_ = new QTimer(this);
  // With a zero interval the timer fires when control is back in the event loop, and starting it
  // again before that only restarts it. Many inserted batches in a row thus cost one scroll.
  scroll_timer_->setSingleShot(true);
  scroll_timer_->setInterval(0);
  connect(scroll_timer_, &QTimer::timeout, this, [this] {
    if (pending_scroll_.isEmpty()) return;
    const QModelIndex index = folders_->index(pending_scroll_);
    // Gives up when the folder is gone from the model, when another entry has become current, or
    // five seconds after OpenAt. Otherwise the pending path stays set, so the next batch scrolls
    // again.
    if (!index.isValid() || tree_->currentIndex() != index || pending_clock_.hasExpired(5000)) {
      pending_scroll_.clear();
      return;
    }
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  });
  connect(folders_, &QAbstractItemModel::rowsInserted, this, [this] {
    if (!pending_scroll_.isEmpty()) scroll_timer_->start();
  });
  connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] {
    if (!pending_scroll_.isEmpty()) scroll_timer_->start();
  });

  auto* left = new QVBoxLayout;
  left->addWidget(NamedLabel(QStringLiteral("Label1"), QStringLiteral("Choose folder:"), this));
  left->addWidget(tree_, 1);
  left->addWidget(drives_);

  FolderList* models[kLists] = {&app_.scanned, &app_.fresh, &app_.excluded, &app_.protected_folders,
                                &app_.preferred_folders};
  auto* right = new QGridLayout;
  right->setColumnStretch(1, 1);
  for (int i = 0; i < kLists; ++i) {
    auto* button = new QPushButton(QStringLiteral(">"), this);
    button->setObjectName(QString::fromLatin1(kButtonNames[i]));
    button->setFixedWidth(25);
    button->setToolTip(QString::fromLatin1(kAddHints[i]));
    QLabel* label = NamedLabel(QString::fromLatin1(kLabelNames[i]),
                               QString::fromLatin1(kListCaptions[i]), this);
    label->setWordWrap(true);
    lists_[i] = new FolderCheckList(*models[i], this);
    lists_[i]->setObjectName(
        QStringLiteral("CheckListBox%1").arg(i + 1));  // 4: protected, 5: preferred
    // List i takes two grid rows, the label in 2i and the button and list in 2i + 1: the protected
    // list, 3, has rows 6 and 7, and the explanation follows in row 10.
    right->addWidget(label, i * 2, 1);
    right->addWidget(button, i * 2 + 1, 0, Qt::AlignVCenter);
    right->addWidget(lists_[i], i * 2 + 1, 1);
    right->setRowStretch(i * 2 + 1, 1);
    // The lambdas below outlive this loop pass; their reference is to the list widget itself, not
    // to a loop variable.
    FolderCheckList& list = *lists_[i];
    new FolderListActions(
        list,
        {.remove =
             [this, &list](int row) {
               // DeleteSelected works on the model's selection, and the menu may have been opened
               // on a different row, so that row is selected first.
               list.model().Select(row);
               DeleteSelected(list);
             },
         .check_changed =
             [this, &list](int row) {
               // Needed for the changed mark, because DropNested refreshes only when entries went
               // away.
               list.Refresh();
               DropNested(list, row);
             },
         .add = [this, &list](const QString& folder) { AddDroppedFolder(list, FromQt(folder)); }});
  }
  // Below the lists, in a line of its own: what the first two lists mean for a run.
  QLabel* explanation = NamedLabel(
      QStringLiteral("FoldersExplanation"),
      QStringLiteral("New folders are compared with each other and with the scanned ones; "
                     "scanned folders among themselves are not compared again."),
      this);
  explanation->setWordWrap(true);
  explanation->setToolTip(QStringLiteral(
      "Drop folders from a file manager onto a list; right-click an entry to remove it or to "
      "include its subfolders."));
  right->addWidget(explanation, kLists * 2, 1);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right, 1);

  // The buttons are found by the names given in the loop above, so these strings must match
  // kButtonNames.
  connect(findChild<QPushButton*>(QStringLiteral("BitBtn1")), &QPushButton::clicked, this,
          &FoldersPage::BitBtn1Click);
  connect(findChild<QPushButton*>(QStringLiteral("BitBtn2")), &QPushButton::clicked, this,
          &FoldersPage::BitBtn2Click);
  connect(findChild<QPushButton*>(QStringLiteral("BitBtn3")), &QPushButton::clicked, this,
          &FoldersPage::BitBtn3Click);
  connect(lists_[0], &FolderCheckList::MouseUp, this, &FoldersPage::CheckListBox1MouseUp);
  connect(lists_[1], &FolderCheckList::MouseUp, this, &FoldersPage::CheckListBox2MouseUp);
  connect(lists_[2], &FolderCheckList::MouseUp, this, &FoldersPage::CheckListBox3MouseUp);
  connect(lists_[0], &FolderCheckList::DeleteKeyDown, this, &FoldersPage::CheckListBox1KeyDown);
  connect(lists_[1], &FolderCheckList::DeleteKeyDown, this, &FoldersPage::CheckListBox2KeyDown);
  connect(lists_[2], &FolderCheckList::DeleteKeyDown, this, &FoldersPage::CheckListBox3KeyDown);
  // The protected and preferred folders follow the same editing rules as the other lists.
  for (int i : {kProtectedList, kPreferredList}) {
    // A pointer copied into each lambda keeps the two lists apart after the loop has moved on.
    FolderCheckList* list = lists_[i];
    connect(findChild<QPushButton*>(QString::fromLatin1(kButtonNames[i])), &QPushButton::clicked,
            this, [this, list] { AddSelectedFolder(*list); });
    connect(list, &FolderCheckList::MouseUp, this,
            [this, list](int index) { DropNested(*list, index); });
    connect(list, &FolderCheckList::DeleteKeyDown, this, [this, list] { DeleteSelected(*list); });
  }

  ShowDrive(drives_->currentText());
}

FolderCheckList& FoldersPage::list(int which) const { return *lists_[which]; }

// Reads each section into the folder list behind the widget, which shows the new entries only
// after its Refresh.
void FoldersPage::LoadFolderLists() {
  const SettingsStore store(app_.exe_folder());
  for (int i = 0; i < kLists; ++i) {
    store.LoadFolderList(lists_[i]->model(), kSections[i]);
    lists_[i]->Refresh();
  }
}

void FoldersPage::SaveFolderLists() const {
  const SettingsStore store(app_.exe_folder());
  for (int i = 0; i < kLists; ++i) {
    // The protected and preferred lists' sections are written only once used, as settings
    // files stay unchanged without them.
    store.SaveFolderList(lists_[i]->model(), kSections[i], i >= kProtectedList);
  }
}

QString FoldersPage::DriveOf(const QString& folder) const {
  // The longest mount point that contains the folder.
  QString best = QStringLiteral("/");
  for (int i = 0; i < drives_->count(); ++i) {
    const QString root = drives_->itemText(i);
    // The added slash stops a match in the middle of a name. With the drives /, /mnt and
    // /mnt/photos, the folder /mnt/photos/2020 belongs to /mnt/photos, but /mnt/photos2 belongs to
    // /mnt.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if ((folder == root || folder.startsWith(prefix)) && root.size() > best.size()) best = root;
  }
  return best;
}

void FoldersPage::ShowDrive(const QString& root) {
  const QModelIndex index = folders_->setRootPath(root);
  // "/" is shown as the tree's top item; another volume shows its folders under its mount point.
  tree_->setRootIndex(root == QLatin1String("/") ? QModelIndex() : index);
  if (root == QLatin1String("/")) tree_->expand(index);
  // Makes the drive's own folder current, so SelectedFolder returns it until something else is
  // chosen in the tree.
  tree_->setCurrentIndex(index);
}

void FoldersPage::OpenAt(const std::string& folder) {
  QString path = ToQt(folder);
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  const QString drive = DriveOf(path);
  // Changing the text runs ShowDrive at once, which makes the drive's root current. The wanted
  // folder therefore has to be selected after this step.
  if (drives_->currentText() != drive) {
    drives_->setCurrentText(drive);  // switches the tree's root
  }
  const QModelIndex index = folders_->index(path);
  if (!index.isValid()) return;  // a missing DefDir leaves the tree at the drive's root
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Set after the folder has become current, because the timer drops a pending path that is not
  // the current entry.
  pending_scroll_ = path;
  pending_clock_.start();
}

// Replaces a default folder that is just the program's own folder by the home folder. The
// comparison ignores trailing slashes: /opt/app/ and /opt/app count as equal and give the home
// folder, while /data/ is returned unchanged. If the home folder does not exist, def_dir stays.
std::string FoldersPage::StartFolder(const std::string& def_dir,
                                     const std::string& program_folder) {
  const auto trimmed = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  if (trimmed(def_dir) != trimmed(program_folder)) return def_dir;
  const QString home = QDir::homePath();
  return QFileInfo(home).isDir() ? FromQt(home) : def_dir;
}

std::string FoldersPage::SelectedFolder() const {
  QModelIndex index = tree_->currentIndex();
  // With nothing current in the tree the shown drive stands in, and "/" if the box is empty too,
  // so the result is not an empty path.
  QString path = index.isValid() ? folders_->filePath(index) : drives_->currentText();
  if (path.isEmpty()) path = QStringLiteral("/");
  return FromQt(path);
}

void FoldersPage::AddSelectedFolder(FolderCheckList& list) {
  // Takes the keyboard from the pressed button back to the tree, where the next folder is chosen.
  tree_->setFocus();
  AddFolder(list.model(), SelectedFolder());
  list.Refresh();
}

void FoldersPage::DropNested(FolderCheckList& list, int index) {
  // The count before and after tells whether entries were dropped; a mouse click that removes
  // nothing leaves the widget as it is.
  const int before = list.model().Count();
  DropNestedFolders(list.model(), index);
  if (list.model().Count() != before) list.Refresh();
}

// A folder dropped from a file manager is meant whole: it comes in with its subfolders, or a
// first run over a folder of albums finds nothing. One already listed keeps its mark.
void FoldersPage::AddDroppedFolder(FolderCheckList& list, const std::string& path) {
  FolderList& model = list.model();
  // An unchanged count means AddFolder took nothing in, and the marks of the existing entries are
  // then left alone.
  const int before = model.Count();
  AddFolder(model, path);
  if (model.Count() != before) {
    // The new entry is searched by its path, so nothing here depends on where AddFolder puts it.
    for (int row = 0; row < model.Count(); ++row) {
      if (model.at(row).path != path) continue;
      // Marked before the nested entries are dropped, the same order as after a change of the mark
      // in the menu. Dropping may shift the rows, so the loop ends right after it.
      model.SetChecked(row, true);
      DropNestedFolders(model, row);
      break;
    }
  }
  list.Refresh();
}

// Removes whatever the model has selected; a caller that means a certain row must select it
// beforehand, as the menu's remove handler does.
void FoldersPage::DeleteSelected(FolderCheckList& list) {
  DeleteSelectedFolder(list.model());
  list.Refresh();
}

// Named handlers of the first three lists, each bound to a fixed index; the protected and
// preferred lists reach the same helpers through the constructor's lambdas.
void FoldersPage::BitBtn1Click() { AddSelectedFolder(*lists_[0]); }
void FoldersPage::BitBtn2Click() { AddSelectedFolder(*lists_[1]); }
void FoldersPage::BitBtn3Click() { AddSelectedFolder(*lists_[2]); }
void FoldersPage::CheckListBox1MouseUp(int index) { DropNested(*lists_[0], index); }
void FoldersPage::CheckListBox2MouseUp(int index) { DropNested(*lists_[1], index); }
void FoldersPage::CheckListBox3MouseUp(int index) { DropNested(*lists_[2], index); }
void FoldersPage::CheckListBox1KeyDown() { DeleteSelected(*lists_[0]); }
void FoldersPage::CheckListBox2KeyDown() { DeleteSelected(*lists_[1]); }
void FoldersPage::CheckListBox3KeyDown() { DeleteSelected(*lists_[2]); }

}  // namespace duovex
