#pragma once
// The compare window: both pictures of the selected pair side by side, as large as the window
// allows, with linked zoom and pan; each with its path, size, resolution and rating and a
// Delete button that does what the Results page's Delete button of that side does. The keys
// are those of window/review_keys.h: the arrow keys move through the pairs (the Results page
// follows), Delete removes the file of the framed side, Escape closes. Every control is
// reached with Tab; after a removal the keyboard is back on the pictures, so a second press of
// the same key never removes the next pair's file unseen.

#include <QWidget>
#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace duovex {

class Application;
enum class DecisionKind : std::uint8_t;
class ElidedLabel;
class ZoomView;

class CompareWindow : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(int row)> go_to_row;  // select and show that row on the Results page
    std::function<void(int side)> remove;    // the Results page's Delete of side 1 or 2
    // Whether that Delete can be used now (a file in a protected folder cannot).
    std::function<bool(int side)> can_remove;
    std::function<void()> undo;  // the Results page's Ctrl+Z
    // The Results page's decision strip on the shown pair ("Not a duplicate", "Keep all").
    std::function<void(DecisionKind kind)> decide;
    std::function<void()> show_shortcuts;  // the "Keyboard shortcuts" page
  };

  CompareWindow(Application& app, Actions actions, QWidget* parent = nullptr);

  // Shows the pair of the engine's selected row; with none, empty panels.
  void ShowSelected();
  // Moves the selection by `delta` rows, within the list.
  void Step(int delta);
  // Removes the file of `side` as the Results page's Delete of that side does (nothing when
  // that button cannot be used); a Delete button that had the keyboard gives it to its picture.
  void Remove(int side);
  // The side whose picture or Delete button has the keyboard: 1 or 2, and 2 when neither has.
  int FocusedSide() const;

  ZoomView& view(int side) const { return *sides_[side - 1].view; }

 protected:
  bool event(QEvent* event) override;

 private:
  bool Act(int action);  // a ReviewAction of this window
 private:
  struct Side {
    ZoomView* view;
    ElidedLabel* path;
    QLabel* size;
    QLabel* resolution;
    QLabel* rating;
    QLabel* kind;  // the folder the file came from
    QPushButton* remove;
    QFrame* frame;  // around the picture; drawn in the highlight colour on the focused side
  };
  void ShowFocusedSide();

  Application& app_;
  Actions actions_;
  Side sides_[2];
  QLabel* position_;
  QLabel* better_file_;  // why the left file is the Best File, under the two sides
};

}  // namespace duovex
