#pragma once
// The Options page (TabSheet6): the options list ListBox2, the strip Panel2 with Label5 and the
// five sub-pages of PageControl2, which only the list switches. Every control is bound to its
// setting through its change or click handler; the main window calls ShowSettings from
// FormCreate and StoreSettings from FormDestroy.

#include <QWidget>
#include <string>

#include "window/options_sub_pages.h"

class QLabel;
class QStackedWidget;

namespace duovex {

class Application;
class DecisionsPage;
class ListBox;
class WindowEvents;

class OptionsPage : public QWidget {
  Q_OBJECT

 public:
  OptionsPage(Application& app, WindowEvents& events, QWidget* parent = nullptr);

  // FormCreate steps 2, 4-7, 9-12 and 16-18, in that order. Setting a control runs its handler
  // whenever what the control shows changes, so the values pass through the handlers, which
  // may correct the settings (Difference capped at 200, AutoSaveInterval clamped, ...).
  void ShowSettings();
  // FormDestroy steps 1-4, 6 and 7: the controls' values into the settings.
  void StoreSettings();

  // Priority 0 IDLE, 1 NORMAL, 2 HIGH: applied to the process and shown; any other index
  // changes no priority.
  void SetPriority(int index);
  // Shows sub-page index and stores it as OptionsListPosition; an index that names no sub-page
  // shows (and stores) the first one. The list's selection is not moved.
  void SelectOptionsPage(int index);
  void ShowDatabaseSize();

  void ListBox2MouseUp(Qt::MouseButton button, int row);
  void ListBox2KeyUp(int key);
  void CheckBox1Click();
  void ExtraFormatsBoxClick();  // ExtraFormatsBox -> ExtraFormats
  void ThreadsBoxChange();      // ThreadsBox -> Threads
  void CheckBox3Click();
  void UseSystemTrashBoxClick();  // UseSystemTrashBox -> UseSystemTrash
  void SidecarsBoxClick();        // SidecarsBox -> MoveSidecars
  void CheckBox4Click();
  void SpinEdit1Change();  // SpinEdit5 -> Difference, capped at 200
  void SpinEdit2Change();  // SpinEdit6 -> HWMlp as a percentage
  void SpinEdit3Change();  // SpinEdit4 -> AutoSaveInterval
  void SpinEdit1Exit();
  void SpinEdit2Exit();
  void SpinEdit3Exit();
  void RadioGroup1Click();  // RadioGroup4 -> FileSizeIsGood
  void RadioGroup2Click();  // RadioGroup3 -> ResolutionIsGood
  void TrackBar1Change();   // TrackBar2 -> ResolutionEffectOnRating
  void BitBtn4Click();      // "Apply": ProcessPriority from ComboBox1
  void BitBtn10Click();     // "Optimize DataBase" (BitBtn13)
  void BitBtn12Click();     // "Browse..." for the garbage folder
  // "Import fingerprints...": a bundle chosen in a file box into the database; problems shown.
  void ImportFingerprintsClick();

  const OptionsControls& controls() const { return c_; }

 private:
  void ShowGarbageFolder(const std::string& folder);

  Application& app_;
  WindowEvents& events_;
  ListBox* list_;                  // ListBox2
  QLabel* title_;                  // Label5
  QStackedWidget* pages_;          // PageControl2
  DecisionsPage* decisions_page_;  // the row after the settings' sub-pages
  OptionsControls c_;
  // The garbage folder as the settings hold it: Label47 shows it, but a path that is not valid
  // UTF-8 would not survive the trip through the label's text unchanged.
  std::string garbage_;
};

// The field value that shows HWMlp: Round((HWMlp - 1) x 100), ties to even, in extended
// precision; far-out and non-finite values come back just outside the field's range 0..1000
// so the field clamps them.
int HWMlpPercent(double hwmlp);
// HWMlp from the field value: value / 100 + 1 in extended precision, stored as a double.
double HWMlpFromPercent(int percent);

}  // namespace duovex
