/*
 * Gives a FolderCheckList a context menu and folder drops from outside, by a signal and an event
 * filter. Both ways end in handlers_: a toggle changes the list's model here and then reports the
 * row, while removing and adding are left to the handlers entirely.
 */
#include "window/folder_list_actions.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "ui/folder_check_list.h"

namespace duovex {

// The list becomes the parent and deletes this object with itself, so the caller need not.
FolderListActions::FolderListActions(FolderCheckList& list, Handlers handlers)
    : QObject(&list), list_(list), handlers_(std::move(handlers)) {
  list_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex under = list_.indexAt(at);
    // A click on empty space gives row -1, and the menu opens with both entries disabled. popup()
    // returns at once, hence the deletion on close.
    QMenu* menu = MakeMenu(under.isValid() ? under.row() : -1, &list_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_.viewport()->mapToGlobal(at));
  });
  // Item views receive drag events at their viewport, so both the accepting and the filter go
  // there.
  list_.viewport()->setAcceptDrops(true);
  list_.viewport()->installEventFilter(this);
}

QMenu* FolderListActions::MakeMenu(int row, QWidget* parent) {
  auto* menu = new QMenu(parent);
  QAction* remove = menu->addAction(QStringLiteral("Remove"), this, [this, row] { Remove(row); });
  QAction* subfolders = menu->addAction(QStringLiteral("With subfolders"), this,
                                        [this, row] { ToggleSubfolders(row); });
  subfolders->setCheckable(true);
  const bool valid = row >= 0 && row < list_.model().Count();
  remove->setEnabled(valid);
  subfolders->setEnabled(valid);
  subfolders->setChecked(valid && list_.model().at(row).checked);
  return menu;
}

// Checks the row again because the menu captured it when it was built, and the list may have
// changed since.
void FolderListActions::Remove(int row) {
  if (row < 0 || row >= list_.model().Count()) return;
  handlers_.remove(row);
}

void FolderListActions::ToggleSubfolders(int row) {
  if (row < 0 || row >= list_.model().Count()) return;
  list_.model().SetChecked(row, !list_.model().at(row).checked);
  handlers_.check_changed(row);
}

// Keeps local folders and skips files and remote URLs. Trailing slashes go, so "/a/b//" becomes
// "/a/b", but "/" stays whole.
QStringList FolderListActions::DroppedFolders(const QMimeData& data) {
  QStringList folders;
  if (!data.hasUrls()) return folders;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    QString path = url.toLocalFile();
    if (!QFileInfo(path).isDir()) continue;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    folders << path;
  }
  return folders;
}

bool FolderListActions::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Drag enter and move events both derive from QDropEvent, so one cast serves both.
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData() && !DroppedFolders(*drag->mimeData()).isEmpty()) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      // Returning true keeps the event from the list's own drag handling.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList folders =
          drop->mimeData() ? DroppedFolders(*drop->mimeData()) : QStringList();
      if (folders.isEmpty()) {
        drop->ignore();
        return true;
      }
      for (const QString& folder : folders) handlers_.add(folder);
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace duovex
