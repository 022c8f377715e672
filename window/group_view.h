#pragma once
// The Results page's group view: the result list folded into groups of files that are similar
// through their pairs (results/result_groups.h), each group row over its files, best first,
// with each file's folder, size, resolution, rating, verdict against the best file and marks (best,
// kept, folder kind). Rows and groups can be selected together for "Keep best", which the page asks
// and carries out.

#include <QTreeWidget>
#include <cstdint>
#include <vector>

#include "results/result_groups.h"

namespace duovex {

class Application;
class ProtectedFolders;

class GroupView : public QTreeWidget {
  Q_OBJECT

 public:
  // The folder last: in a narrow view the facts that tell the files apart come first, what a
  // file is against the group's best one before all.
  enum Column { kName, kVerdict, kSize, kResolution, kRating, kMarks, kFolder, kColumns };
  static constexpr int kNameWidth = 115;        // the names column's starting width
  static constexpr int kNameWidestWidth = 320;  // and the most it widens to fit the names

  // A file joins a group only when it is paired with the group's best file: a chain of similar
  // files is not taken for one set of copies (Keep best folds the list the same way).
  static constexpr GroupFolding kFolding = GroupFolding::kAroundBest;

  explicit GroupView(Application& app, QWidget* parent = nullptr);

  // Brings the tree to the engine's result list: groups that did not change keep their items
  // (renumbered), the others are built; the groups that were selected stay selected where
  // their best file still leads a group.
  void Rebuild();
  // The next Rebuild builds every group (a new list, or the view shown again: the files'
  // facts may have changed meanwhile).
  void Invalidate();
  // The groups of the selected rows (a file row counts for its group), as indexes into the
  // folding of the current list, ascending.
  std::vector<int> SelectedGroups() const;
  int GroupCount() const { return topLevelItemCount(); }

 signals:
  // The user moved to a row: the result-list row to show in the viewer (the group's first pair,
  // or for a file the first pair that holds it).
  void RowRequested(int row);

 private:
  void OnCurrentChanged(QTreeWidgetItem* current);
  // all: the groups are every group of the tree (otherwise the column only widens).
  void FitNameColumn(const QList<QTreeWidgetItem*>& groups, bool all);
  static QString ShapeOf(const ResultGroup& group);
  static void Renumber(QTreeWidgetItem* top, int group_index);
  QTreeWidgetItem* BuildGroup(const ResultGroup& group, int group_index, const WorkingSets& sets,
                              const ProtectedFolders& guard) const;

  Application& app_;
};

}  // namespace duovex
