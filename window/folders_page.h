#pragma once
// The Folders page (TabSheet1): the folder tree with its drive chooser on the left and the
// folder lists (scanned, new, excluded, protected, preferred), each with its ">" button, on the
// right. The lists are views of the application's FolderList models; the editing rules live in
// collect/folder_list_editing.h.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <string>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTimer;
class QTreeView;

namespace duovex {

class Application;
class FolderCheckList;

class FoldersPage : public QWidget {
  Q_OBJECT

 public:
  FoldersPage(Application& app, QWidget* parent = nullptr);

  // FormCreate step 1 and FormDestroy step 8: the lists from and to the settings file.
  void LoadFolderLists();
  void SaveFolderLists() const;
  // FormCreate step 8: the tree opens at folder (its drive chosen in the drive chooser).
  void OpenAt(const std::string& folder);
  // Where the tree opens at start: the last folder used, or the user's home folder while that
  // is still the program's own folder (DefDir's default), which holds no pictures to choose.
  static std::string StartFolder(const std::string& def_dir, const std::string& program_folder);
  // The tree item's path at the selected index: the drive root with its trailing separator,
  // any other folder without one. FormDestroy step 5 stores it as DefDir.
  std::string SelectedFolder() const;

  // 0 scanned, 1 new, 2 excluded, 3 protected, 4 preferred
  FolderCheckList& list(int which) const;

  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void CheckListBox1MouseUp(int index);
  void CheckListBox2MouseUp(int index);
  void CheckListBox3MouseUp(int index);
  void CheckListBox1KeyDown();
  void CheckListBox2KeyDown();
  void CheckListBox3KeyDown();

 private:
  void AddSelectedFolder(FolderCheckList& list);
  void DropNested(FolderCheckList& list, int index);
  void AddDroppedFolder(FolderCheckList& list, const std::string& path);
  void DeleteSelected(FolderCheckList& list);
  void ShowDrive(const QString& root);
  QString DriveOf(const QString& folder) const;

  Application& app_;
  QFileSystemModel* folders_;
  QTreeView* tree_;            // DirectoryListBox1
  QComboBox* drives_;          // DriveComboBox1
  FolderCheckList* lists_[5];  // scanned, new, excluded, protected, preferred
  QString pending_scroll_;     // the folder OpenAt chose, while the tree reads its parents
  QElapsedTimer pending_clock_;
  QTimer* scroll_timer_;
};

}  // namespace duovex
