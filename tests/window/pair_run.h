#pragma once
// A finished run over generated pictures in one new folder of a fresh home: three scaled copies
// of one gradient (a48, a40, a32: three pairs, the biggest always rated best), two scaled copies
// of another (b30, b20: one pair) and one picture like no other (c). The window is shown and
// active, the Results page open with the first pair in the viewer.

#include <QString>
#include <QStringList>

#include "tests/window/window_fixture.h"
#include "ui/list_box.h"

namespace duovex::test {

class PairRun {
 public:
  explicit PairRun(const QString& extra_ini = {});

  WindowFixture& fixture() { return fixture_; }
  ListBox& list() const;
  QString pics() const { return fixture_.home() + "pics/"; }
  QString Path(const QString& name) const { return pics() + name; }

  QStringList Rows() const;              // the result list's lines
  int RowOf(const QString& line) const;  // -1 when the list has no such line
  // Left (or other) button released over row; the list's own mouse handling runs as usual.
  void ClickRow(int row, Qt::MouseButton button = Qt::LeftButton);
  QString Text(const char* label) const;  // a label's text or a group box's title

 private:
  WindowFixture fixture_;
};

}  // namespace duovex::test
