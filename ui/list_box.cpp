/*
 * Turns the raw mouse, key and tool tip events of a list view into signals and callbacks for its
 * owner. Left clicks and ordinary keys go on to QListView, which moves the selection; the other
 * buttons, Enter and Delete are accepted here and only reported. The rows stay in the model, so
 * count(), SelectedRow() and ShowRow() allow for a list that has none yet.
 */
#include "ui/list_box.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "ui/row_note_delegate.h"

namespace duovex {

ListBox::ListBox(QWidget* parent) : QListView(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int ListBox::count() const { return model() ? model()->rowCount() : 0; }

int ListBox::SelectedRow() const {
  const QModelIndex current = currentIndex();
  // An index can be current without being selected, as after a Ctrl+click that deselects it, so
  // both are checked.
  if (!current.isValid() || !selectionModel() || !selectionModel()->isSelected(current)) return -1;
  return current.row();
}

void ListBox::ShowRow(int row) {
  if (!model() || !selectionModel()) return;
  const QModelIndex index = model()->index(row, 0);
  if (!index.isValid()) {
    // clear() drops the current index as well as the selection; clearSelection() would leave the
    // index current.
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

bool ListBox::IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return true;
    default: return false;
  }
}

void ListBox::keyboardSearch(const QString&) {}

void ListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  // The row is looked up before the base class runs, because slots called by its click signals may
  // change or scroll the rows. MouseUp goes out last, so a handler that calls SelectedRow() sees
  // the selection the click left.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (button == Qt::LeftButton)
    QListView::mouseReleaseEvent(event);
  else
    event->accept();
  emit MouseUp(button, index.isValid() ? index.row() : -1);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    emit EnterPressed();
    return;
  }
  if (event->key() == Qt::Key_Delete) {
    event->accept();
    emit DeletePressed((event->modifiers() & Qt::ShiftModifier) != 0);
    return;
  }
  QListView::keyPressEvent(event);
}

void ListBox::keyReleaseEvent(QKeyEvent* event) {
  QListView::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) emit KeyUp(event->key());
}

bool ListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && row_tip_) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? row_tip_(index.row()) : QString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // Given the row's rectangle, Qt hides the tip once the pointer leaves that row.
      QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    }
    return true;
  }
  return QListView::viewportEvent(event);
}

void ListBox::SetRowNote(std::function<QString(int row)> note) {
  // A view does not own its delegate; the list is passed as parent so that it frees it.
  setItemDelegate(new RowNoteDelegate(std::move(note), this));
}

}  // namespace duovex
