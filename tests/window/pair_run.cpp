/*
 * Sets up a known search result for the window tests and gives them small ways to use it. The
 * constructor does the work in a fixed order: options and picture files first, then the window,
 * then the run. The accessors look widgets up by name on each call, so they reflect later changes.
 */
#include "tests/window/pair_run.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "window/main_window.h"
#include "window/process_page.h"

namespace duovex::test {
namespace {

// Colours by relative position, so every size shows the same picture and the fingerprints of
// the copies stay within the default Difference of each other.
template <int W, int H>
unsigned GradientA(int x, int y) {
  // Each channel stays within its byte: for W = 48 the last column gives 47 * 200 / 48 = 195.
  return unsigned(x * 200 / W) << 16 | unsigned(y * 200 / H) << 8 | 0x40;
}
template <int W, int H>
unsigned GradientB(int x, int y) {
  return 0x30u << 16 | unsigned(255 - y * 200 / H) << 8 | unsigned(x * 200 / W);
}
unsigned White(int, int) { return 0xffffff; }

}  // namespace

// extra_ini lands inside the [Duovex] section, so it must hold whole lines, each with its line
// end; otherwise the [New Folders] header would be glued to its last line.
PairRun::PairRun(const QString& extra_ini)
    : fixture_({.options_ini = "[Duovex]\r\n" + extra_ini +
                               "[New Folders]\r\nCount=1\r\nDir1=%HOME%pics\r\nChecked1=1\r\n"}) {
  fixture_.WriteFile("pics/a48.bmp", MakeBmp(48, 36, GradientA<48, 36>));
  fixture_.WriteFile("pics/a40.bmp", MakeBmp(40, 30, GradientA<40, 30>));
  fixture_.WriteFile("pics/a32.bmp", MakeBmp(32, 24, GradientA<32, 24>));
  fixture_.WriteFile("pics/b30.bmp", MakeBmp(30, 30, GradientB<30, 30>));
  fixture_.WriteFile("pics/b20.bmp", MakeBmp(20, 20, GradientB<20, 20>));
  fixture_.WriteFile("pics/c.bmp", MakeBmp(16, 16, White));
  TForm1& form = fixture_.form();
  form.show();
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) qWarning("the window did not become active");
  // The run ends before this call returns, so the list can be read straight after construction.
  form.process_page().BitBtn9Click();
}

ListBox& PairRun::list() const { return *fixture_.Find<ListBox>("ListBox1"); }

QStringList PairRun::Rows() const {
  QStringList rows;
  for (int i = 0; i < list().count(); ++i) rows << list().model()->index(i, 0).data().toString();
  return rows;
}

int PairRun::RowOf(const QString& line) const { return Rows().indexOf(line); }

void PairRun::ClickRow(int row, Qt::MouseButton button) {
  // The row must exist, so a -1 from RowOf should not be passed on.
  const QPoint centre = list().visualRect(list().model()->index(row, 0)).center();
  QTest::mouseClick(list().viewport(), button, {}, centre);
}

QString PairRun::Text(const char* name) const {
  const QString object = QString::fromLatin1(name);
  if (auto* group = fixture_.Find<QGroupBox>(object)) return group->title();
  return fixture_.Find<QLabel>(object)->text();
}

}  // namespace duovex::test
