#pragma once
// A check list of the Folders page (one per folder list): a view of one of the engine's FolderList
// models. The model keeps the sorted order, the check marks and the selection; this widget shows
// it, writes the user's check and selection changes back, and reports mouse releases and key
// presses so the page can apply the editing rules and refresh.

#include <QListWidget>

#include "core/folder_list.h"

namespace duovex {

class FolderCheckList : public QListWidget {
  Q_OBJECT

 public:
  FolderCheckList(FolderList& model, QWidget* parent = nullptr);

  FolderList& model() { return model_; }
  // Rebuilds the rows from the model (after the page changed it).
  void Refresh();

 signals:
  // A mouse button was released over the list; index of the entry under the pointer or -1.
  void MouseUp(int index);
  // A key was pressed; only the Delete key is reported, every other key works as usual.
  void DeleteKeyDown();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FolderList& model_;
  bool refreshing_ = false;
};

}  // namespace duovex
