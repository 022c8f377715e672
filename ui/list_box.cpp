/*
 * Narrows a Qt list's input handling and reports the rest as signals. Left-button events reach the
 * base class, while other buttons are accepted here and only their release is reported. Enter and
 * Delete become signals instead of reaching the base class. Row hints and notes come from
 * callbacks that are given a row number.
 */
#include "ui/list_box.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "ui/row_note_delegate.h"

namespace duovex {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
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
  QListWidget::mousePressEvent(event);
}

// The second press of a double click arrives here and not in mousePressEvent, so the button filter
// is needed again.
void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QListWidget::mouseDoubleClickEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  // The row is taken before the base class handles the release, and the signal goes out after it,
  // so receivers see the list's finished state.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (button == Qt::LeftButton)
    QListWidget::mouseReleaseEvent(event);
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
  QListWidget::keyPressEvent(event);
}

void ListBox::keyReleaseEvent(QKeyEvent* event) {
  QListWidget::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) emit KeyUp(event->key());
}

bool ListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && row_tip_) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? row_tip_(index.row()) : QString();
    // Hides a hint that may still be showing for another row.
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // The row's rectangle makes the hint vanish once the pointer leaves that row.
      QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    }
    return true;
  }
  return QListWidget::viewportEvent(event);
}

void ListBox::SetRowNote(std::function<QString(int row)> note) {
  // setItemDelegate does not take ownership, so the list is passed as the delegate's parent and
  // deletes it. A delegate replaced by a later call lives on until then.
  setItemDelegate(new RowNoteDelegate(std::move(note), this));
}

}  // namespace duovex
