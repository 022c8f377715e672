#pragma once
// The Results page (TabSheet4): the two preview panels of the pair viewer with their Delete
// buttons, the result list with the results-file buttons, and auto delete. The handlers only
// adapt: they ask what is to be asked, then call the engine's viewer and operations
// (app/operations.h) and show what failed.

#include <QSize>
#include <QWidget>

#include "core/run_observer.h"
#include "results/listed_verdicts.h"

class QAbstractItemView;
class QCheckBox;
class QPushButton;
class QLabel;
class QProgressDialog;
class QTimer;

namespace duovex {

class Application;
class DecisionBar;
class GroupView;
class LimitSlider;
class ListBox;
class PreviewBox;
class ResultListModel;
struct UndoOutcome;
class VerdictFilter;
class WindowEvents;
struct PairView;
struct PanelView;

class ResultsPage : public QWidget {
  Q_OBJECT

 public:
  ResultsPage(Application& app, WindowEvents& events, QWidget* parent = nullptr);
  ~ResultsPage() override;

  // The left button released over a row shows that pair; other buttons, and a release below
  // the last row, do nothing.
  void ListBox1MouseUp(Qt::MouseButton button, int row);
  // A navigation key released shows the selected pair (or clears the viewer with no selection).
  void ListBox1KeyUp(int key);
  void ListBox1SelectionChanged();  // the row the user selected, or none
  void Image1Click();               // opens the shown pair's first file with its associated program
  void Image2Click();               // the same for the second file
  void BitBtn5Click();              // first panel's "Delete"
  void BitBtn6Click();              // second panel's "Delete"
  void BitBtn7Click();              // "Save list to File"
  void BitBtn8Click();              // "Load list from File"
  void BitBtn11Click();             // "Auto Delete", also the window's Escape key
  // "Undo" (Ctrl+Z): restores the files of the last removal and shows what happened.
  void UndoClick();
  // Ctrl+Z: the newest of a removal and a decision press is taken back (UndoClick or the
  // decision strip's "Undo decision").
  void UndoLatestClick();
  DecisionBar& decision_bar() const { return *decision_bar_; }
  // The group view in place of the result list, or the list again.
  void SetGroupView(bool on);
  // "Keep best": asks, then removes every file but the best (or the protected ones) of each
  // group selected in the group view.
  void KeepBestClick();
  GroupView& group_view() const { return *group_view_; }
  VerdictFilter& verdict_filter() const { return *verdict_filter_; }
  LimitSlider& limit_slider() const { return *limit_slider_; }
  // The verdict of every listed row, in step with the list.
  const ListedVerdicts& verdicts() const { return verdicts_; }
  // The list of pairs, where the keyboard reviews them (window/review_keys.h), and the Delete
  // button of side 1 or 2.
  QAbstractItemView* list_view() const;
  QPushButton* delete_button(int side) const { return delete_buttons_[side - 1]; }

  // Selects `row` and shows its pair, as a navigation key on the list would.
  void GoToRow(int row);
  // Shows the pair of `row` in the two panels (none for -1), painted from the pair viewer.
  void ShowPairOfRow(int row);
  // The engine changed its result list: the list follows.
  void RowsChanged(const ResultRows& rows, RowsChange change, int row);

  // Room beyond the window's default size; it all goes to the two previews.
  void SetExtraRoom(QSize extra);
  // The row indicator, the marks beside the labels, the previews' sources and the stopped-run
  // line, from the engine's rows and selection.
  void Refresh();
  // The dimmed note drawn after row `row` of the list: the folders of its two files.
  QString RowNote(int row) const;
  QString RemovedFileNote(int row, int side) const;
  void ShowUndoOutcome(const UndoOutcome& outcome);
  // A run ended by the user: a line on the page says so until the list changes.
  void ShowRunStopped();
  // Auto delete or Keep best is removing files (messages are processed between them).
  bool removing() const { return removing_; }
  // A bulk removal has handled `done` of its `total` files: a progress bar with a Stop, in a
  // window of its own (the pages are locked meanwhile), while files remain.
  void ShowRemovalProgress(int done, int total);

 signals:
  // Rows left the list (Delete, auto delete); `count` rows remain.
  void RowsRemoved(int count);
  // Rows came back into the list (an undo); `count` rows now.
  void RowsRestored(int count);
  // The list was emptied to be filled anew (a run, a results file).
  void RowsCleared();
  // The user asked for the selected pair at full size (Enter, a double click on a row, Compare).
  void CompareRequested();
  // A bulk removal (auto delete, Keep best) has returned, finished or stopped.
  void RemovalFinished();

 private:
  struct Marks {
    PreviewBox* preview;
    QLabel* rating;
    QLabel* size;
    QLabel* resolution;
    QLabel* kind;
  };
  // Marks the page as removing for the life of a bulk removal.
  class Removing {
   public:
    explicit Removing(ResultsPage& page);
    ~Removing();
    Removing(const Removing&) = delete;
    Removing& operator=(const Removing&) = delete;

   private:
    ResultsPage& page_;
  };
  // Marks the view as following the engine's rows for the life of a RowsChanged.
  class Following {
   public:
    explicit Following(ResultsPage& page) : page_(page), was_(page.following_) {
      page_.following_ = true;
    }
    ~Following() { page_.following_ = was_; }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

   private:
    ResultsPage& page_;
    bool was_;
  };
  void PaintPair(const PairView& view);
  void PaintPanel(int side, const PanelView& panel);
  void RemoveSelectedFile(int side);
  void OpenFileOfPair(int which);
  // A file of the shown pair under a protected folder: its Delete button is disabled and its
  // hint says why.
  void GuardProtectedFiles();
  QString RowTip(int row) const;

  Application& app_;
  WindowEvents& events_;
  ListBox* list_;                        // ListBox1
  ResultListModel* model_;               // its rows: the engine's
  QPushButton* delete_buttons_[2] = {};  // BitBtn5, BitBtn6
  Marks marks_[2];
  QLabel* row_indicator_;
  QLabel* run_note_;
  QWidget* group_pane_;  // the group view with its "Keep best" row
  GroupView* group_view_;
  DecisionBar* decision_bar_ = nullptr;
  ListedVerdicts verdicts_;
  VerdictFilter* verdict_filter_ = nullptr;
  LimitSlider* limit_slider_ = nullptr;
  QLabel* better_file_ = nullptr;  // "Best File: larger picture: ...", under the panels
  QCheckBox* group_toggle_;
  QPushButton* keep_best_;
  // Changes of the list arrive row by row while the results phase fills it: the group view is
  // built once they pause.
  QTimer* regroup_;
  bool removing_ = false;
  bool following_ = false;
  QProgressDialog* progress_ = nullptr;  // "RemovalProgress", while a bulk removal lasts
};

}  // namespace duovex
