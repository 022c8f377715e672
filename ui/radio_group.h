#pragma once
// A captioned group of radio buttons with one selected item index (RadioGroup3, RadioGroup4).
// ItemChanged fires whenever the selected item changes, whether the user clicked or the program
// set the index, so a handler bound to it sees every change.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace duovex {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const;         // -1 while no item is selected
  void SetItemIndex(int index);  // an index that names no item changes nothing
  QRadioButton* Item(int index) const;

 signals:
  void ItemChanged(int index);

 private:
  QButtonGroup* buttons_;
};

}  // namespace duovex
