/*
 * Turns key presses into review actions through one constant table, which is also handed out whole
 * so that the keys can be listed. A watched widget's key press goes to the event filter, which
 * looks it up for its place and passes the resulting action to a callback. The event stops there
 * only if the callback reports that it did something; otherwise the widget still gets it. Rows
 * without an action are there for display and take no part in the lookup. The table is constant,
 * so the only state is the place and callback each filter is built with.
 */
#include "window/review_keys.h"

#include <QKeyEvent>
#include <array>

namespace duovex {
namespace {

// Takes the key first so that the modifiers can be left out, the reverse of QKeyCombination's own
// order. It must stay constexpr because the constexpr table calls it.
constexpr QKeyCombination Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return QKeyCombination(modifiers, key);
}

// Grouped by place, in the order the shortcuts page shows them.
constexpr std::array kTable = {
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kNone,
              {},
              "Up, Down, Page Up, Page Down, Home, End",
              "Move through the pairs; the previews follow"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kCompare,
              {Key(Qt::Key_Return), Key(Qt::Key_Enter)},
              "Enter",
              "Compare the selected pair at full size"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kRemoveFocused,
              {Key(Qt::Key_Delete)},
              "Delete",
              "Delete the second (right) file of the selected pair"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kRemoveOther,
              {Key(Qt::Key_Delete, Qt::ShiftModifier)},
              "Shift+Delete",
              "Delete the best (left) file of the selected pair"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kNone,
              {},
              "N",
              "Not a duplicate: never list the selected pair (or selected groups) again"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kNone,
              {},
              "K",
              "Keep all: hide the selected pair's group (or selected groups) until a new file "
              "joins it"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kNone,
              {},
              "Ctrl+Z",
              "Undo the last removal or decision, the newer first"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kNone,
              {},
              "Alt+C, Alt+G, Alt+K",
              "Compare; groups on or off; Keep best in the groups"},
    ReviewKey{KeyPlace::kResultsList,
              ReviewAction::kNone,
              {},
              "Ctrl+A",
              "In the groups: select every group for Keep best"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kPreviousPair,
              {Key(Qt::Key_Left), Key(Qt::Key_Up), Key(Qt::Key_PageUp)},
              "Left, Up, Page Up",
              "Previous pair"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kNextPair,
              {Key(Qt::Key_Right), Key(Qt::Key_Down), Key(Qt::Key_PageDown)},
              "Right, Down, Page Down",
              "Next pair"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kRemoveFocused,
              {Key(Qt::Key_Delete)},
              "Delete",
              "Delete the file of the framed side (the right one until you choose)"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kRemoveOther,
              {Key(Qt::Key_Delete, Qt::ShiftModifier)},
              "Shift+Delete",
              "Delete the file of the other side"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kNone,
              {},
              "Tab, Shift+Tab",
              "Frame the other side; reach its Delete button (Space presses it)"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kZoomIn,
              {Key(Qt::Key_Plus), Key(Qt::Key_Equal)},
              "+",
              "Zoom both pictures in"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kZoomOut,
              {Key(Qt::Key_Minus)},
              "-",
              "Zoom both pictures out"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kFit,
              {Key(Qt::Key_0)},
              "0",
              "Fit both pictures to the window"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kNotDuplicate,
              {Key(Qt::Key_N)},
              "N",
              "Not a duplicate: never list this pair again; the next pair is shown"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kKeepAll,
              {Key(Qt::Key_K)},
              "K",
              "Keep all: hide this pair's group until a new file joins it"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kUndo,
              {Key(Qt::Key_Z, Qt::ControlModifier)},
              "Ctrl+Z",
              "Undo the last removal or decision, the newer first"},
    ReviewKey{KeyPlace::kCompareWindow,
              ReviewAction::kClose,
              {Key(Qt::Key_Escape)},
              "Escape",
              "Close the compare window"},
    ReviewKey{KeyPlace::kEverywhere,
              ReviewAction::kShowShortcuts,
              {Key(Qt::Key_F1), Key(Qt::Key_Question)},
              "F1, ?",
              "This list of keys"},
};

// On a US layout '?' is typed as Shift+/, so the event carries Shift although the table row names
// none. Shift+Delete must stay distinct from Delete, so Shift may be ignored only for keys listed
// here.
bool ShiftFree(Qt::Key key) { return key == Qt::Key_Question || key == Qt::Key_Plus; }

// The actions that must not repeat while a key is held. A new action that deletes files belongs
// here too.
bool IsRemoval(ReviewAction action) {
  return action == ReviewAction::kRemoveFocused || action == ReviewAction::kRemoveOther;
}

}  // namespace

// The span views static storage, so it stays valid for the whole run and callers need no copy.
std::span<const ReviewKey> ReviewKeyTable() { return kTable; }

// A new place needs a case here; a value without one gets an empty string, not null.
const char* KeyPlaceName(KeyPlace place) {
  switch (place) {
    case KeyPlace::kResultsList: return "Results page";
    case KeyPlace::kCompareWindow: return "Compare window";
    case KeyPlace::kEverywhere: return "Everywhere";
  }
  return "";
}

// The first matching row in table order wins, so a key and modifier pair should appear only once
// among the rows that apply to one place.
ReviewAction ReviewActionOf(const QKeyEvent& event, KeyPlace place) {
  // Keypad keys carry an extra modifier flag. Left in, it would make the exact comparison below
  // fail for the keypad's Enter or 0.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  for (const ReviewKey& row : kTable) {
    // N shows the effect: its results list row has no action, so there the answer is kNone, while
    // in the compare window the same key gives kNotDuplicate.
    if (row.action == ReviewAction::kNone) continue;
    if (row.place != place && row.place != KeyPlace::kEverywhere) continue;
    for (const QKeyCombination& combination : row.keys) {
      if (combination.toCombined() == 0) break;
      if (combination.key() != event.key()) continue;
      Qt::KeyboardModifiers wanted = combination.keyboardModifiers();
      Qt::KeyboardModifiers held = modifiers;
      if (ShiftFree(combination.key())) held &= ~Qt::ShiftModifier;
      // Modifiers must match exactly. Shift+Delete fails the plain Delete row, which wants none,
      // and matches the next one; Ctrl+Delete matches neither.
      if (held != wanted) continue;
      // Other actions do repeat: holding Right in the compare window yields kNextPair for each
      // repeated press.
      if (IsRemoval(row.action) && event.isAutoRepeat()) return ReviewAction::kNone;
      return row.action;
    }
  }
  return ReviewAction::kNone;
}

// The callback must not be empty, since calling an empty std::function throws.
ReviewKeys::ReviewKeys(KeyPlace place, std::function<bool(ReviewAction)> act, QObject* parent)
    : QObject(parent), place_(place), act_(std::move(act)) {}

// Returning true ends the event's delivery to the widget. The repeat check comes before the lookup
// because a held Delete looks up as kNone, which alone would let the press through to the widget.
bool ReviewKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // A held removal key is swallowed, so the widget does not act on it either.
    if (key.isAutoRepeat() && key.key() == Qt::Key_Delete) return true;
    const ReviewAction action = ReviewActionOf(key, place_);
    if (action != ReviewAction::kNone && act_(action)) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace duovex
