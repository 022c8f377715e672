#pragma once
// The Results page (TabSheet4): the two preview panels of the pair viewer with their Delete
// buttons, the result list with the results-file buttons, and auto delete. The handlers only
// adapt: they ask what is to be asked, then call the engine's viewer and operations
// (app/operations.h) and show what failed.

#include <QWidget>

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

 private:
  void ShowPairOfRow(int row);
  void RemoveSelectedFile(int side);

  Application& app_;
  ListBox* list_;  // ListBox1
};

}  // namespace duovex
