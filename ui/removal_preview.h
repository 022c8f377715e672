#pragma once
// The preview of a removal: before auto delete or "Keep best" removes anything, the files it
// will remove, grouped under the file each leaves in place, with the rule that decided, their
// count and size and where they go. Each file can be unticked; the removal then takes only the
// ticked ones.

#include <QDialog>
#include <QString>

#include "results/removal_plan.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace duovex {

class RemovalPreview : public QDialog {
  Q_OBJECT

 public:
  // `question` is the action's confirmation, shown above the list.
  RemovalPreview(const QString& question, const RemovalPlan& plan, QWidget* parent = nullptr);

  // The plan with the entries unticked in the list no longer chosen.
  RemovalPlan ChosenPlan() const;

 private:
  void UpdateSummary();

  RemovalPlan plan_;
  QTreeWidget* list_;
  QLabel* summary_;
  std::vector<QTreeWidgetItem*> items_;  // one per plan entry, in plan order
};

// Shows the preview modally; true (and `plan` with the unticked entries left out) for Yes.
bool ReviewRemovalPlan(QWidget* parent, const QString& question, RemovalPlan& plan);

}  // namespace duovex
