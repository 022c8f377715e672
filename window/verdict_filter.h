#pragma once
// On the Results page: the counts per verdict of the list ("14,591 pairs: 3,102 identical
// files, ...") on a line under the previews, and beside them a "Show" button whose menu has a
// check per verdict: the pairs of the verdicts not ticked are held out of the list, so that the
// list, the groups, Auto Delete and Keep best see only the pairs of the verdicts chosen (all of
// them at first).

#include <QWidget>
#include <functional>

#include "results/verdict.h"
#include "results/verdict_filter.h"

class QAction;
class QToolButton;
class QLabel;

namespace duovex {

class Application;
class ListBox;
class ListedVerdicts;
class ResultListModel;

// Each row of `list` ends with its verdict from `verdicts` (taken once per list), drawn as a
// coloured tag after the row's note.
void ShowVerdictTags(ListBox& list, ResultListModel& model, const ListedVerdicts& verdicts,
                     std::function<QString(int row)> note);

class VerdictFilter : public QWidget {
  Q_OBJECT

 public:
  VerdictFilter(Application& app, const ListedVerdicts& verdicts, QWidget* parent = nullptr);

  // The counts of the list as it now stands, with the pairs held out.
  void Refresh();
  // A new list (a run, a results file, another limit): nothing is held out of it yet; the
  // choice stands and applies to it.
  void NewList();
  const VerdictChoice& choice() const { return choice_; }
  // Ticks or clears the check of `kind`, as a click in the menu does.
  void Choose(VerdictKind kind, bool shown);

 private:
  void Apply();

  Application& app_;
  const ListedVerdicts& verdicts_;
  QLabel* counts_;
  QToolButton* button_;
  QAction* checks_[kVerdictKinds] = {};
  VerdictChoice choice_ = kEveryVerdict;
  VerdictHold hold_;
  bool applying_ = false;
};

}  // namespace duovex
