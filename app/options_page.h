#pragma once
// The Options page (TabSheet6): the options list ListBox2, the strip Panel2 with Label5 and the
// sub-pages of PageControl2. The main window calls ShowSettings from FormCreate and
// StoreSettings from FormDestroy.

#include <QWidget>

class QListWidget;
class QSpinBox;
class QStackedWidget;

namespace duovex {

class Application;

class OptionsPage : public QWidget {
  Q_OBJECT

 public:
  OptionsPage(Application& app, QWidget* parent = nullptr);

  // The settings into the controls (FormCreate steps 2, 4-7, 9-12, 16-18, in that order).
  // Every value passes through the control's change handler, which may correct the setting.
  void ShowSettings();
  // The controls' values into the settings (FormDestroy steps 1-4, 6 and 7).
  void StoreSettings();

  void SpinEdit1Change();  // SpinEdit5 -> Difference, capped at 200
  void SpinEdit2Change();  // SpinEdit6 -> HWMlp as a percentage
  void SpinEdit3Change();  // SpinEdit4 -> AutoSaveInterval

 private:
  QWidget* AddSubPage(int index, const char* caption);

  Application& app_;
  QListWidget* list_;       // ListBox2
  QStackedWidget* pages_;   // PageControl2
  QSpinBox* auto_save_;     // SpinEdit4
  QSpinBox* difference_;    // SpinEdit5
  QSpinBox* ratio_;         // SpinEdit6
};

// The field value that shows HWMlp: Round((HWMlp - 1) x 100), ties to even, in extended
// precision; far-out and non-finite values come back just outside the field's range 0..1000
// so the field clamps them.
int HWMlpPercent(double hwmlp);
// HWMlp from the field value: value / 100 + 1 in extended precision, stored as a double.
double HWMlpFromPercent(int percent);

}  // namespace duovex
