#pragma once
// The keys of reviewing pairs, in one table: the Results page's list and the compare window act
// on it, and the "Keyboard shortcuts" page is made from it, so the page lists every key there
// is. A key the widget handles itself (the list's arrow keys, a button's Alt letter) is in the
// table for the page only.

#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <span>

class QKeyEvent;

namespace duovex {

// Where a key works.
enum class KeyPlace { kResultsList, kCompareWindow, kEverywhere };

enum class ReviewAction {
  kNone,           // the widget's own key: listed, not dispatched
  kRemoveFocused,  // the file of the focused side (the second file where no side is focused)
  kRemoveOther,    // the file of the other side
  kPreviousPair,
  kNextPair,
  kCompare,       // both pictures at full size
  kUndo,          // the last removal or decision back, the newer first
  kNotDuplicate,  // "Not a duplicate" on the shown pair
  kKeepAll,       // "Keep all" on the shown pair's group
  kZoomIn,
  kZoomOut,
  kFit,
  kClose,
  kShowShortcuts,
};

struct ReviewKey {
  KeyPlace place;
  ReviewAction action;
  // The keys that do it; an empty combination ends the list. Shift is not compared for keys
  // whose character needs it on some layouts ('?', '+').
  QKeyCombination keys[3];
  const char* keys_text;  // as the shortcuts page shows them
  const char* what;
};

std::span<const ReviewKey> ReviewKeyTable();
// The place's name on the shortcuts page.
const char* KeyPlaceName(KeyPlace place);

// The action `event` asks for in `place` (a row of that place or of kEverywhere), kNone when
// none. A removal key held down asks for nothing: each removal takes a fresh press.
ReviewAction ReviewActionOf(const QKeyEvent& event, KeyPlace place);

// Installed as an event filter on the widgets of one place: a key of the table is taken from
// the widget and handed to `act`, which returns whether it did something.
class ReviewKeys : public QObject {
  Q_OBJECT

 public:
  ReviewKeys(KeyPlace place, std::function<bool(ReviewAction)> act, QObject* parent);

  void Watch(QObject& widget) { widget.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyPlace place_;
  std::function<bool(ReviewAction)> act_;
};

}  // namespace duovex
