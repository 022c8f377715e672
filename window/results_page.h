#pragma once
// The Results page (TabSheet4): the two preview panels of the pair viewer with their Delete
// buttons, the result list with the results-file buttons, and auto delete. The handlers only
// adapt: they ask what is to be asked, then call the engine's viewer and operations
// (app/operations.h) and show what failed.

#include <QWidget>

class QPushButton;

namespace duovex {

class Application;
class ListBox;

class ResultsPage : public QWidget {
  Q_OBJECT

 public:
  ResultsPage(Application& app, QWidget* parent = nullptr);

  // The left button released over a row shows that pair; other buttons, and a release below
  // the last row, do nothing.
  void ListBox1MouseUp(Qt::MouseButton button, int row);
  // A navigation key released shows the selected pair (or clears the viewer with no selection).
  void ListBox1KeyUp(int key);
  void ListBox1SelectionChanged();  // the row the user selected, or none
  void Image1Click();  // opens the shown pair's first file with its associated program
  void Image2Click();  // the same for the second file
  void BitBtn5Click();   // first panel's "Delete"
  void BitBtn6Click();   // second panel's "Delete"
  void BitBtn7Click();   // "Save list to File"
  void BitBtn8Click();   // "Load list from File"
  void BitBtn11Click();  // "Auto Delete", also the window's Escape key
  // "Undo" (Ctrl+Z): restores the files of the last removal and shows what happened.
  void UndoClick();

 private:
  void ShowPairOfRow(int row);
  void RemoveSelectedFile(int side);
  // A file of the shown pair under a protected folder: its Delete button is disabled and its
  // hint says why.
  void GuardProtectedFiles();

  Application& app_;
  ListBox* list_;  // ListBox1
  QPushButton* delete_buttons_[2] = {};  // BitBtn5, BitBtn6
};

}  // namespace duovex
