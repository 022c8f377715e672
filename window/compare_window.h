#pragma once
// The compare window: both pictures of the selected pair side by side, as large as the window
// allows, with linked zoom and pan; each with its path, size, resolution and rating and a
// Delete button that does what the Results page's Delete button of that side does. The arrow
// keys move through the pairs (the Results page follows), Escape closes it.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace duovex {

class Application;
class ElidedLabel;
class ZoomView;

class CompareWindow : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(int row)> go_to_row;  // select and show that row on the Results page
    std::function<void(int side)> remove;    // the Results page's Delete of side 1 or 2
  };

  CompareWindow(Application& app, Actions actions, QWidget* parent = nullptr);

  // Shows the pair of the engine's selected row; with none, empty panels.
  void ShowSelected();
  // Moves the selection by `delta` rows, within the list.
  void Step(int delta);
  void Remove(int side);

  ZoomView& view(int side) const { return *sides_[side - 1].view; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Side {
    ZoomView* view;
    ElidedLabel* path;
    QLabel* size;
    QLabel* resolution;
    QLabel* rating;
    QLabel* kind;  // the folder the file came from
    QPushButton* remove;
  };

  Application& app_;
  Actions actions_;
  Side sides_[2];
  QLabel* position_;
};

}  // namespace duovex
