/*
 * Mirrors a folder model in a check list. User changes flow from the item signals into the model,
 * while Refresh rebuilds the rows from it. The refreshing_ flag separates the two directions,
 * because a rebuild fires the same signals as the user does.
 */
#include "ui/folder_check_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/qt_text.h"

namespace duovex {

FolderCheckList::FolderCheckList(FolderList& model, QWidget* parent)
    : QListWidget(parent), model_(model) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (refreshing_) return;
    const int index = row(item);
    if (index >= 0 && index < model_.Count()) {
      model_.SetChecked(index, item->checkState() == Qt::Checked);
    }
  });
  connect(this, &QListWidget::currentRowChanged, this, [this](int index) {
    if (!refreshing_) model_.Select(index);
  });
  Refresh();
}

void FolderCheckList::Refresh() {
  // Must be set before clear(), which can report row -1 as current and would so wipe the model's
  // selection before it is read below.
  refreshing_ = true;
  clear();
  for (const FolderEntry& entry : model_.entries()) {
    auto* item = new QListWidgetItem(ToQt(entry.path), this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
  }
  const int selected = model_.selected();
  if (selected >= 0 && selected < count()) {
    setCurrentRow(selected);
  } else {
    setCurrentRow(-1);
  }
  refreshing_ = false;
}

void FolderCheckList::mouseReleaseEvent(QMouseEvent* event) {
  // The base class toggles a check mark on release, so the model is up to date when the page
  // sees the release.
  QListWidget::mouseReleaseEvent(event);
  // Looked up after the base class has run, so the row fits the list as it is then.
  const QModelIndex under = indexAt(event->position().toPoint());
  emit MouseUp(under.isValid() ? under.row() : -1);
}

void FolderCheckList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    emit DeleteKeyDown();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace duovex
