#pragma once
// More ways into a folder list of the Folders page than its specified clicks and Delete key:
// a context menu (Remove, With subfolders) and folders dropped from a file manager. Each goes
// through the same editing rules the page's own handlers use.

#include <QObject>
#include <QStringList>
#include <functional>

class QMenu;
class QMimeData;

namespace duovex {

class FolderCheckList;

class FolderListActions : public QObject {
  Q_OBJECT

 public:
  struct Handlers {
    std::function<void(int row)> remove;         // delete the entry at row
    std::function<void(int row)> check_changed;  // after the entry's check mark changed
    std::function<void(const QString&)> add;     // add a folder
  };

  FolderListActions(FolderCheckList& list, Handlers handlers);

  // The menu for the entry at `row` (-1: below the last entry, where nothing applies).
  QMenu* MakeMenu(int row, QWidget* parent);
  void Remove(int row);
  void ToggleSubfolders(int row);

  // The local folders among the dropped items, without trailing separators; files and remote
  // addresses are left out.
  static QStringList DroppedFolders(const QMimeData& data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FolderCheckList& list_;
  Handlers handlers_;
};

}  // namespace duovex
