#pragma once
// A list box whose selection moves only where the form's handlers look: a left click and the
// keyboard. Right and middle clicks leave the selection alone (a Qt list would move it on any
// button), and typing letters does not jump to a matching row, so the selected row is always the
// one the last mouse release or navigation key made the handlers show. The Results page relies
// on that: its Delete buttons act on the selected row, which must be the pair on screen.
//
// A view only: the rows come from a model (the Results page's is ui/result_list_model.h), which
// serves the rows drawn on demand, so a list of millions shows at once. All rows are one
// height, which keeps its layout a sum rather than a measurement of every row.

#include <QListView>
#include <functional>

namespace duovex {

class ListBox : public QListView {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent = nullptr);

  // Page Up, Page Down, End, Home and the four arrow keys.
  static bool IsNavigationKey(int key);

  void keyboardSearch(const QString& search) override;

  int count() const;
  // The current row while it is selected; -1 otherwise.
  int SelectedRow() const;
  // Makes `row` the current and only selected row and brings it into view; -1 clears both.
  void ShowRow(int row);

  // The hint of a row, asked for when the pointer rests on it; the rows' own texts stay as the
  // owner wrote them.
  void SetRowTip(std::function<QString(int row)> tip) { row_tip_ = std::move(tip); }
  // A dimmed note drawn after a row's text; the text itself does not change.
  void SetRowNote(std::function<QString(int row)> note);

 signals:
  // A mouse button was released; row under the pointer, -1 below the last row.
  void MouseUp(Qt::MouseButton button, int row);
  // A key was released (auto-repeat releases while it is held down are not reported).
  void KeyUp(int key);
  // Enter or Return pressed on the list.
  void EnterPressed();
  // Delete pressed on the list; shift: with Shift held.
  void DeletePressed(bool shift);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  std::function<QString(int row)> row_tip_;
};

}  // namespace duovex
