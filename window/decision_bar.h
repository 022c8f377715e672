#pragma once
// The Results page's decision buttons: "Not a duplicate" (N) on the selected pair, "Keep all"
// (K) on its group, "Undo decision", how many pairs the decisions hide and the "Show decided
// pairs" switch. The handlers only adapt: they call app/decision_actions.h and show what failed;
// the list follows through the engine's row events.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace duovex {

class Application;
class WindowEvents;
enum class DecisionKind : std::uint8_t;

class DecisionBar : public QWidget {
  Q_OBJECT

 public:
  DecisionBar(Application& app, WindowEvents& events, QWidget* parent = nullptr);

  void NotDuplicateClick();
  void KeepAllClick();
  void UndoDecisionClick();
  // A decision on the selected row's pair alone, whatever the group view selects (the compare
  // window's N and K: it shows that pair).
  void DecideOnSelectedRow(DecisionKind kind);
  void ShowDecidedToggled(bool show);
  // The count and the buttons' states, after a run or a change of the list.
  void Refresh();
  // N and K pressed in `view` (the result list) press the buttons. Taken before the view sees
  // them: a list would otherwise jump to a row starting with that letter first.
  void WatchKeysOf(QWidget* view);
  // The groups selected in the group view while it is shown (numbered as FoldIntoGroups does);
  // with any, a press decides on them instead of the selected row.
  void TakeGroupsFrom(std::function<std::vector<int>()> selected_groups);

 signals:
  // A press was handled (decided, refused or undone): the keyboard can go back to the pairs.
  void Pressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Decide(DecisionKind kind, bool with_groups);

  Application& app_;
  WindowEvents& events_;
  std::function<std::vector<int>()> selected_groups_;
  QPushButton* not_duplicate_;
  QPushButton* keep_all_;
  QPushButton* undo_;
  QCheckBox* show_decided_;
  QLabel* hidden_;
};

}  // namespace duovex
