/*
 * Tests the Options page through a main window built by a fixture. A typical test loads settings
 * from an ini text, drives the controls with Qt Test clicks and keys, and compares up to three
 * places: what a control shows, what the live settings hold, and what the settings file holds once
 * ShutDown has run. Tests that depend on keyboard focus or on clicks in the list of sub-pages use
 * ShownWindow; the others build a bare fixture. Folder and file boxes are answered from queues
 * that a test fills before the click. The tests of Optimize and of the import also check the
 * database, and that the tabs are open again once the work is done.
 */
#include "window/options_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "app/application.h"
#include "app/keeper_setup.h"
#include "bundle/bundle_file.h"
#include "bundle/remote_records.h"
#include "removal/removal.h"
#include "tests/results/results_fixtures.h"
#include "tests/window/pair_run.h"
#include "tests/window/window_fixture.h"
#include "ui/list_box.h"
#include "ui/radio_group.h"
#include "ui/spin_edit.h"
#include "window/keeper_order_list.h"
#include "window/main_window.h"

namespace duovex {
namespace {

// A shown, active window, so focus moves between fields as it does for a user.
struct ShownWindow {
  test::WindowFixture fixture;

  // The order matters: the window is shown and active before a test sends keys, and tab 1, the
  // Options page, is in front so that its controls are visible and can take the focus.
  explicit ShownWindow(test::WindowOptions options = {}) : fixture(std::move(options)) {
    fixture.form().show();
    fixture.form().activateWindow();
    // An inactive window gives only a warning and the test goes on. If a check on leaving a field
    // fails later, look for this warning first: without an active window the fields may get no
    // focus events.
    if (!QTest::qWaitForWindowActive(&fixture.form())) qWarning("the window did not become active");
    fixture.form().pages().setCurrentIndex(1);
  }

  OptionsPage& page() { return fixture.form().options_page(); }
  SpinEdit* Field(const char* name) { return fixture.Find<SpinEdit>(name); }
  ListBox& list() { return *fixture.Find<ListBox>("ListBox2"); }
  // Rows of ListBox2 and sub-pages share one numbering, so a test can compare this index with the
  // row it clicked: 0 is General, 1 Database, 2 Garbage, and 3 holds the Difference and ratio
  // fields.
  int SubPage() { return fixture.Find<QStackedWidget>("PageControl2")->currentIndex(); }
  QString Title() { return fixture.Find<QLabel>("Label5")->text(); }

  // The click goes to the viewport because an item view takes its mouse events there, and
  // visualRect is in viewport coordinates. A real click also selects the row, which the navigation
  // keys need; setting the stacked widget's index would not do that.
  void ShowSubPage(int row) {
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                      list().visualRect(list().model()->index(row, 0)).center());
  }
  // Selects the field's text and types over it, as a user does.
  void Type(const char* field, const QString& text) {
    // The text is selected first so that the first key replaces the old value; without it "25"
    // would be added to the digits already there.
    SpinEdit* edit = Field(field);
    edit->setFocus();
    edit->selectAll();
    // keyClicks with an empty text sends no key at all, so emptying a field takes Delete on the
    // selected text.
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
  }
  // Moves the focus to ListBox2, so the field is left.
  void Leave() { list().setFocus(); }
};

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order of declaration. The slots
// share no members: each builds its own window and settings, so one can be changed or run alone
// without affecting the rest.
class OptionsPageTest : public QObject {
  Q_OBJECT

 private slots:
  // The upper limit of Difference works while typing, unlike the limits in the next test: the keys
  // 3, 5, 0 would make 350, and the field shows 200 before the focus has moved. The setting
  // follows the text at once as well, so 150 is stored before Leave, and leaving does not change
  // it.
  void TypedDifferenceAboveTwoHundredBecomesTwoHundred() {
    ShownWindow window;
    window.ShowSubPage(3);
    window.Type("SpinEdit5", "350");
    QCOMPARE(window.Field("SpinEdit5")->FieldText(), QString("200"));
    QCOMPARE(window.fixture.app().settings.Difference, 200);
    window.Type("SpinEdit5", "150");
    QCOMPARE(window.fixture.app().settings.Difference, 150);
    window.Leave();
    QCOMPARE(window.Field("SpinEdit5")->FieldText(), QString("150"));
  }

  // While a field has the focus its text stays as typed, even out of range; the range is applied
  // when the focus goes. Each case also checks the two settings it does not touch, which must keep
  // their defaults: AutoSaveInterval 500, HWMlp 1.1 and Difference 13.
  void FieldsFollowTheirTextAndClampWhenLeft() {
    const struct {
      const char* name;
      int sub_page;
      const char* field;
      const char* typed;
      const char* shown_after_leaving;
      int auto_save;   // AutoSaveInterval after leaving
      // The ratio field shows a percentage and the setting is a factor, 1 + percent / 100: 25
      // gives 1.25, an emptied field counts as 0 and gives 1.0.
      double hwmlp;    // HWMlp after leaving
      int difference;  // Difference after leaving
    } cases[] = {
        {.name = "emptied autosave field",
         .sub_page = 1,
         .field = "SpinEdit4",
         .typed = "",
         .shown_after_leaving = "10",
         .auto_save = 10,
         .hwmlp = 1.1,
         .difference = 13},
        {.name = "autosave below its range",
         .sub_page = 1,
         .field = "SpinEdit4",
         .typed = "5",
         .shown_after_leaving = "10",
         .auto_save = 10,
         .hwmlp = 1.1,
         .difference = 13},
        {.name = "lone sign counts as the minimum",
         .sub_page = 1,
         .field = "SpinEdit4",
         .typed = "-",
         .shown_after_leaving = "10",
         .auto_save = 10,
         .hwmlp = 1.1,
         .difference = 13},
        {.name = "autosave at its top",
         .sub_page = 1,
         .field = "SpinEdit4",
         .typed = "99999",
         .shown_after_leaving = "10000",
         .auto_save = 10000,
         .hwmlp = 1.1,
         .difference = 13},
        {.name = "emptied ratio field",
         .sub_page = 3,
         .field = "SpinEdit6",
         .typed = "",
         .shown_after_leaving = "0",
         .auto_save = 500,
         .hwmlp = 1.0,
         .difference = 13},
        {.name = "ratio of 25 percent",
         .sub_page = 3,
         .field = "SpinEdit6",
         .typed = "25",
         .shown_after_leaving = "25",
         .auto_save = 500,
         .hwmlp = 1.25,
         .difference = 13},
        {.name = "negative difference",
         .sub_page = 3,
         .field = "SpinEdit5",
         .typed = "-7",
         .shown_after_leaving = "0",
         .auto_save = 500,
         .hwmlp = 1.1,
         .difference = 0},
    };
    // QVERIFY2 returns from the whole test at the first failure, so the cases after it do not run;
    // the name passed as the message tells which case it was.
    for (const auto& c : cases) {
      // A new window for each case, so that a value left by one case cannot pass for the default
      // that the next one expects.
      ShownWindow window;
      window.ShowSubPage(c.sub_page);
      window.Type(c.field, c.typed);
      // Checked before Leave: "5", "99999" and "-7" must still stand here, or the user could not
      // type a number whose first digits lie below the range. 500, for instance, starts with 5,
      // which is under the minimum of 10.
      QVERIFY2(window.Field(c.field)->FieldText() == c.typed, c.name);
      window.Leave();
      QVERIFY2(window.Field(c.field)->FieldText() == c.shown_after_leaving, c.name);
      const Settings& s = window.fixture.app().settings;
      QVERIFY2(s.AutoSaveInterval == c.auto_save, c.name);
      // Compared exactly, not within a tolerance, so a change in how the page computes the factor
      // can fail here by the last bit alone.
      QVERIFY2(s.HWMlp == c.hwmlp, c.name);
      QVERIFY2(s.Difference == c.difference, c.name);
    }
  }

  // Of "12x34" the x is refused, 1, 2 and 3 fill the field, and the 4 finds no room. The result,
  // 123, is below 200, so the upper limit plays no part in it.
  void FieldsTakeNoTextButDigitsWithinTheirLength() {
    ShownWindow window;
    window.ShowSubPage(3);
    window.Type("SpinEdit5", "12x34");
    QCOMPARE(window.Field("SpinEdit5")->FieldText(), QString("123"));  // at most 3 characters
    QCOMPARE(window.fixture.app().settings.Difference, 123);
  }

  // The index in ComboBox1 is the stored ProcessPriority: 0 is IDLE, 1 NORMAL, 2 HIGH. Choosing an
  // entry changes neither the process nor the label; the button does both, and the scripted
  // services record each priority that was set, in order.
  void ApplyNormalSetsThePriorityAndIsSaved() {
    ShownWindow window;
    test::ScriptedServices& services = window.fixture.services();
    QCOMPARE(services.priorities, std::vector<int>{0});  // FormCreate applies the loaded IDLE
    QCOMPARE(window.fixture.Find<QLabel>("Label27")->text(), QString("Current Priority: IDLE"));
    auto* combo = window.fixture.Find<QComboBox>("ComboBox1");
    combo->setCurrentIndex(1);
    QCOMPARE(services.priorities.size(), size_t{1});  // only Apply applies
    QTest::mouseClick(window.fixture.Find<QPushButton>("BitBtn4"), Qt::LeftButton);
    QCOMPARE(window.fixture.Find<QLabel>("Label27")->text(), QString("Current Priority: NORMAL"));
    QCOMPARE(services.priorities, (std::vector<int>{0, 1}));
    window.fixture.ShutDown();
    QCOMPARE(window.fixture.SavedSetting("ProcessPriority"), QString("1"));
  }

  // The same key goes to the same list twice, and only the sub-page in front differs. With
  // Database shown the choice of HIGH stays pending and the setting remains 0; with General shown
  // Enter does what the Apply button does.
  void EnterAppliesWhileTheGeneralSubPageIsShown() {
    ShownWindow window;
    window.fixture.Find<QComboBox>("ComboBox1")->setCurrentIndex(2);
    window.ShowSubPage(1);
    QTest::keyClick(&window.list(), Qt::Key_Return);
    QCOMPARE(window.fixture.app().settings.ProcessPriority, 0);
    window.ShowSubPage(0);
    QTest::keyClick(&window.list(), Qt::Key_Return);
    QCOMPARE(window.fixture.app().settings.ProcessPriority, 2);
    QCOMPARE(window.fixture.Find<QLabel>("Label27")->text(), QString("Current Priority: HIGH"));
  }

  // The release is tried on row 4 while row 1 is shown, so a switch by the right button would be
  // seen in the index. The position that is saved is then that of the last left click.
  void DatabaseRowShowsItsSubPageAndIsSaved() {
    ShownWindow window;
    QCOMPARE(window.SubPage(), 0);
    window.ShowSubPage(1);
    QCOMPARE(window.SubPage(), 1);
    QCOMPARE(window.Title(), QString("Database"));
    // A right-button release switches nothing.
    QTest::mouseClick(window.list().viewport(), Qt::RightButton, {},
                      window.list().visualRect(window.list().model()->index(4, 0)).center());
    QCOMPARE(window.SubPage(), 1);
    window.fixture.ShutDown();
    QCOMPARE(window.fixture.SavedSetting("OptionsListPosition"), QString("1"));
  }

  // A position without a row falls back to General, whether it is too high, as 7, or negative.
  void SavedPositionShowsItsSubPageAtStart() {
    const struct {
      const char* name;
      const char* position;
      int sub_page;
      const char* title;
    } cases[] = {
        {.name = "Garbage", .position = "2", .sub_page = 2, .title = "Garbage"},
        {.name = "past the last row", .position = "7", .sub_page = 0, .title = "General"},
        {.name = "negative", .position = "-1", .sub_page = 0, .title = "General"},
    };
    for (const auto& c : cases) {
      ShownWindow window(
          {.options_ini = QString("[Duovex]\r\nOptionsListPosition=%1\r\n").arg(c.position)});
      QVERIFY2(window.SubPage() == c.sub_page, c.name);
      QVERIFY2(window.Title() == c.title, c.name);
      // The start shows a sub-page without selecting its row. The navigation keys depend on this,
      // as they do nothing until a row is selected.
      QVERIFY2(window.list().selectionModel()->selectedIndexes().isEmpty(), c.name);
      // The setting itself is corrected, not just the view: after 7 or -1 it holds 0, so the bad
      // position is not carried on to the next save.
      QVERIFY2(window.fixture.app().settings.OptionsListPosition == c.sub_page, c.name);
    }
  }

  void NavigationKeysSwitchOnlyWithASelectedRow() {
    ShownWindow window({.options_ini = "[Duovex]\r\nOptionsListPosition=3\r\n"});
    // The handler is called directly because a real Down key would let the list move to a row by
    // itself first, and the case of no selected row would be lost.
    window.page().ListBox2KeyUp(Qt::Key_Down);  // no selected row: nothing
    QCOMPARE(window.SubPage(), 3);
    // The click gives the list its selected row. From row 1 the Down key leads to 2 and Home to 0,
    // each shown when the key is released.
    window.ShowSubPage(1);
    QTest::keyClick(&window.list(), Qt::Key_Down);
    QCOMPARE(window.SubPage(), 2);
    QCOMPARE(window.Title(), QString("Garbage"));
    QTest::keyClick(&window.list(), Qt::Key_Home);
    QCOMPARE(window.SubPage(), 0);
    window.list().setCurrentIndex(
        window.list().model()->index(4, 0));  // moved without a navigation key: not shown yet
    // Row 4 is current by now, but Space is no navigation key, so its release leaves sub-page 0 in
    // front.
    QTest::keyClick(&window.list(), Qt::Key_Space);
    QCOMPARE(window.SubPage(), 0);
  }

  void DatabaseSizeIsZeroBytesWithoutDatabaseFiles() {
    test::WindowFixture fixture;
    // The start writes an empty database; without its files (or with a folder in the place of
    // one) the size is 0 bytes.
    for (const char* name : {"DBase.nmb", "DBase.idb", "DBase.lst"}) {
      QFile::remove(fixture.home() + "Data/" + name);
    }
    // A folder with a database file's name must add nothing to the sum. It stays in place for the
    // second check too, where the 1280 bytes of DBase.lst are the whole size.
    fixture.MakeFolder("Data/DBase.idb");
    fixture.form().options_page().ShowDatabaseSize();
    QCOMPARE(fixture.Find<QLabel>("Label54")->text(), QString("DataBase Size: 0 bytes"));
    fixture.WriteFile("Data/DBase.lst", QByteArray(1280, 'x'));
    fixture.form().options_page().ShowDatabaseSize();
    // 1280 / 1024 is 1.25, shown with one decimal and a decimal comma as 1,2; the exact count of
    // bytes follows in brackets.
    QCOMPARE(fixture.Find<QLabel>("Label54")->text(),
             QString("DataBase Size: 1,2 KB (1280 bytes)"));
  }

  void GarbageBrowserSetsTheFolderUnlessCancelled() {
    test::WindowFixture fixture({.folders = {"Trash"}});
    const QString default_garbage = fixture.home() + "Garbage";
    auto* label = fixture.Find<QLabel>("Label47");
    QCOMPARE(label->text(), default_garbage);
    QCOMPARE(label->toolTip(), default_garbage);
    auto* browse = fixture.Find<QPushButton>("BitBtn12");
    // The answers are used in order, one for each click: nullopt stands for a cancelled box, the
    // second is the chosen folder. The first click must leave label and setting as they were.
    fixture.services().folder_answers = {std::nullopt, fixture.home() + "Trash"};
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(label->text(), default_garbage);
    QCOMPARE(QString::fromStdString(fixture.app().settings.Garbage), default_garbage);
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(label->text(), fixture.home() + "Trash");
    // The hint carries the full path as well as the label, so both must change together.
    QCOMPARE(label->toolTip(), fixture.home() + "Trash");
    QCOMPARE(QString::fromStdString(fixture.app().settings.Garbage), fixture.home() + "Trash");
    fixture.ShutDown();
    QCOMPARE(fixture.SavedSetting("Garbage"), fixture.home() + "Trash");
  }

  void ControlsShowTheLoadedSettingsAndWriteBack() {
    // The loaded values are picked so that each control that is used below can be moved to another
    // value, which shows both reading and writing. Difference and AutoSaveInterval are only
    // loaded, and must come out of the save unchanged.
    test::WindowFixture fixture(
        {.options_ini = "[Duovex]\r\nCutFields=1\r\nAllowGarbage=0\r\nAllowAutoSaving=0\r\n"
                        "FileSizeIsGood=0\r\nResolutionIsGood=1\r\nResolutionEffectOnRating=8\r\n"
                        "Difference=40\r\nAutoSaveInterval=300\r\n"});
    auto* cut = fixture.Find<QCheckBox>("CheckBox1");
    auto* garbage = fixture.Find<QCheckBox>("CheckBox3");
    auto* auto_saving = fixture.Find<QCheckBox>("CheckBox4");
    auto* file_size = fixture.Find<RadioGroup>("RadioGroup4");
    auto* resolution = fixture.Find<RadioGroup>("RadioGroup3");
    auto* effect = fixture.Find<QSlider>("TrackBar2");
    QVERIFY(cut->isChecked() && !garbage->isChecked() && !auto_saving->isChecked());
    // In both radio groups item 0 means yes and item 1 no, the reverse of the stored number:
    // FileSizeIsGood=0 shows item 1, ResolutionIsGood=1 shows item 0. Swapping the items would
    // turn the setting round.
    QCOMPARE(file_size->ItemIndex(), 1);
    QCOMPARE(resolution->ItemIndex(), 0);
    QCOMPARE(effect->value(), 8);
    QCOMPARE(fixture.Find<SpinEdit>("SpinEdit5")->value(), 40);
    QCOMPARE(fixture.Find<SpinEdit>("SpinEdit4")->value(), 300);

    cut->click();
    garbage->click();
    auto_saving->click();
    file_size->Item(0)->click();
    resolution->Item(1)->click();
    effect->setValue(2);
    const Settings& s = fixture.app().settings;
    QVERIFY(!s.CutFields && s.AllowGarbage && s.AllowAutoSaving);
    QVERIFY(s.FileSizeIsGood && !s.ResolutionIsGood);
    QCOMPARE(s.ResolutionEffectOnRating, 2);
    // The file is read after ShutDown, so these are the values that the next start would load.
    fixture.ShutDown();
    const struct {
      const char* key;
      const char* saved;
    } saved[] = {{"CutFields", "0"},        {"AllowGarbage", "1"},
                 {"AllowAutoSaving", "1"},  {"FileSizeIsGood", "1"},
                 {"ResolutionIsGood", "0"}, {"ResolutionEffectOnRating", "2"},
                 {"Difference", "40"},      {"AutoSaveInterval", "300"}};
    for (const auto& entry : saved) {
      QVERIFY2(fixture.SavedSetting(entry.key) == entry.saved,
               qPrintable(QString("%1=%2").arg(entry.key, fixture.SavedSetting(entry.key))));
    }
  }

  // The keeper rules' order list: greyed while the rules are off; moving a rule rewrites
  // KeeperRules, and the plan then keeps the file the new order picks.
  void KeeperRulesListArrangesTheOrderThePlanFollows() {
    // KeeperRules is loaded without "protected", which the page puts in front as soon as it
    // rewrites the text.
    test::WindowFixture fixture(
        {.options_ini = "[Duovex]\r\nKeepByRules=0\r\nKeeperRules=more-pixels larger-file\r\n"});
    Application& app = fixture.app();
    // Big.jpg has more pixels, Heavy.jpg more bytes.
    const std::string big = fixture.WriteFile("pics/Big.jpg", QByteArray(100, 'b')).toStdString();
    const std::string heavy =
        fixture.WriteFile("pics/Heavy.jpg", QByteArray(900, 'h')).toStdString();
    // The two rules must disagree about this pair, or the order could not be seen in the result:
    // Big.jpg wins on pixels, 40 x 40 = 1600 against 100, and Heavy.jpg on bytes, 900 against 100.
    // The sizes in the records are those of the files written above.
    app.sets = test::MakeSets({{.path = big, .record = test::MakeRecord(40, 40, 100)},
                               {.path = heavy, .record = test::MakeRecord(10, 10, 900)}},
                              {{.first = 0, .second = 1}});
    auto* box = fixture.Find<QCheckBox>("KeepByRulesBox");
    auto* order = fixture.Find<KeeperOrderList>("KeeperRulesOrder");
    auto* list = fixture.Find<QListWidget>("KeeperRulesList");
    auto* up = fixture.Find<QPushButton>("KeeperRuleUp");
    QVERIFY(box && order && list && up);
    // Greyed or not, the list is filled from the stored text: the named rules come first, ticked
    // and in their order, then the remaining ones unticked.
    QVERIFY(!order->isEnabled());
    QCOMPARE(list->item(0)->text(), QString("more-pixels"));
    QCOMPARE(list->item(1)->text(), QString("larger-file"));
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);  // not in the stored text
    QCOMPARE(list->count(), 8);  // neither protected nor name order is listed
    box->click();
    QVERIFY(order->isEnabled());

    // Plans anew at each call, so it follows the settings of that moment. It joins the kept file's
    // path and the reason, so that one comparison checks both; kept is 0 for the pair's first
    // file. Any other number of choices than one gives a text that matches none of the
    // expectations.
    const auto kept_name = [&] {
      const std::vector<KeeperChoice> choices = KeeperChoicesOfPairs(app);
      if (choices.size() != 1) return std::string("no single choice");
      const PairEntry& pair = app.sets.pairs[0];
      return app.sets.files[choices[0].kept == 0 ? pair.first : pair.second].path + " " +
             choices[0].reason;
    };
    QVERIFY2(kept_name().starts_with(big + " kept: more pixels"), kept_name().c_str());

    // Row 1, larger-file, moves to row 0 and the selection goes with it, so that a second press
    // would move the same rule. At the top there is nothing above, and Up is disabled.
    list->setCurrentRow(1);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(list->item(0)->text(), QString("larger-file"));
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(!up->isEnabled());
    // "protected" is written first although the list does not show it, so no arrangement made here
    // can put another rule before it.
    QCOMPARE(QString::fromStdString(app.settings.KeeperRules),
             QString("protected larger-file more-pixels"));
    QVERIFY2(kept_name().starts_with(heavy + " kept: larger file"), kept_name().c_str());

    // Unticking a rule leaves it out of the order.
    list->item(0)->setCheckState(Qt::Unchecked);
    // The order is now more-pixels alone, so the choice returns to Big.jpg.
    QCOMPARE(QString::fromStdString(app.settings.KeeperRules), QString("protected more-pixels"));
    QVERIFY2(kept_name().starts_with(big + " kept: more pixels"), kept_name().c_str());

    // A drop moves the row in the list's model, as the Up button does.
    QVERIFY(list->model()->moveRow({}, 2, {}, 0));
    // The rule moved up from row 2 is still unticked; it enters KeeperRules with the tick on the
    // next line, and in front of more-pixels because of its new row.
    QCOMPARE(list->item(0)->text(), QString("preferred-folders"));
    list->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(QString::fromStdString(app.settings.KeeperRules),
             QString("protected preferred-folders more-pixels"));

    fixture.ShutDown();
    QCOMPARE(fixture.SavedSetting("KeeperRules"),
             QString("protected preferred-folders more-pixels"));
    QCOMPARE(fixture.SavedSetting("KeepByRules"), QString("1"));
  }

  // The optional setting: unticked and unwritten by default, ticked and saved once used.
  void ExtraFormatsBoxShowsAndWritesItsSetting() {
    {
      test::WindowFixture fixture;
      auto* box = fixture.Find<QCheckBox>("ExtraFormatsBox");
      QCOMPARE(box->text(),
               QString("Also find PNG, WebP, TIFF, HEIC/HEIF, AVIF and JPEG XL pictures"));
      QVERIFY(!box->isChecked());
      fixture.ShutDown();
      // The key must be absent, not 0: a setting that was neither loaded nor used adds no line to
      // the file.
      QVERIFY(!fixture.SavedFile().contains("ExtraFormats"));
    }
    test::WindowFixture fixture({.options_ini = "[Duovex]\r\nExtraFormats=1\r\n"});
    auto* box = fixture.Find<QCheckBox>("ExtraFormatsBox");
    QVERIFY(box->isChecked());
    box->click();
    QVERIFY(!fixture.app().settings.ExtraFormats);
    fixture.ShutDown();
    // Once the key is in the file, turning the option off writes 0 rather than dropping the line.
    QCOMPARE(fixture.SavedSetting("ExtraFormats"), QString("0"));
  }

  // The RAW options and the remote keepers: beside the extra formats' box, unticked and
  // unwritten by default, each shown from and saved to its own key.
  void RawBoxesShowAndWriteTheirSettings() {
    // The pointer to member lets one loop read the setting that belongs to each box, so a new
    // option of this kind needs just another entry in the table.
    struct Case {
      const char* box;
      const char* text;
      const char* key;
      bool Settings::*setting;
    };
    const Case cases[] = {
        {.box = "RawFormatsBox",
         .text = "Also find camera RAW pictures",
         .key = "RawFormats",
         .setting = &Settings::RawFormats},
        {.box = "RawJpegDuplicatesBox",
         .text = "Treat a RAW's own JPEG as a duplicate",
         .key = "RawJpegDuplicates",
         .setting = &Settings::RawJpegDuplicates},
        {.box = "RemoteKeepersBox",
         .text = "Remove a file whose only better copy is on another machine",
         .key = "RemoteKeepers",
         .setting = &Settings::RemoteKeepers},
    };
    for (const Case& c : cases) {
      {
        test::WindowFixture fixture;
        auto* box = fixture.Find<QCheckBox>(c.box);
        QCOMPARE(box->text(), QString(c.text));
        QVERIFY(!box->isChecked());
        // A shared parent widget is how the test sees that the box stands beside the extra
        // formats' box and has not ended up on another sub-page.
        QCOMPARE(box->parentWidget(), fixture.Find<QCheckBox>("ExtraFormatsBox")->parentWidget());
        box->click();
        QVERIFY(fixture.app().settings.*c.setting);
        fixture.ShutDown();
        QCOMPARE(fixture.SavedSetting(c.key), QString("1"));
      }
      // The second window starts from the key set to 1, so the way from on to off is tested apart
      // from the way from off to on.
      test::WindowFixture fixture({.options_ini = QString("[Duovex]\r\n%1=1\r\n").arg(c.key)});
      auto* box = fixture.Find<QCheckBox>(c.box);
      QVERIFY(box->isChecked());
      box->click();
      QVERIFY(!(fixture.app().settings.*c.setting));
      fixture.ShutDown();
      QCOMPARE(fixture.SavedSetting(c.key), QString("0"));
    }
    test::WindowFixture untouched;
    untouched.ShutDown();
    // "Raw" is the common start of RawFormats and RawJpegDuplicates, so a single search covers
    // both keys.
    QVERIFY(!untouched.SavedFile().contains("Raw"));
    QVERIFY(!untouched.SavedFile().contains("RemoteKeepers"));
  }

  // The crop pass: under tolerant matching, unticked, disabled and unwritten until tolerant
  // matching is on, then saved to its own key.
  void CropsBoxFollowsTolerantMatching() {
    {
      test::WindowFixture fixture;
      auto* tolerant = fixture.Find<QCheckBox>("TolerantBox");
      auto* crops = fixture.Find<QCheckBox>("TolerantCropsBox");
      QCOMPARE(crops->parentWidget(), tolerant->parentWidget());
      QVERIFY(!crops->isChecked());
      QVERIFY(!crops->isEnabled());
      fixture.ShutDown();
      QVERIFY(!fixture.SavedFile().contains("TolerantCrops"));
    }
    test::WindowFixture fixture;
    auto* tolerant = fixture.Find<QCheckBox>("TolerantBox");
    auto* crops = fixture.Find<QCheckBox>("TolerantCropsBox");
    // Tolerant matching has to come first: click() does nothing on a disabled button, so the crops
    // box could not be ticked before it.
    tolerant->click();
    QVERIFY(crops->isEnabled());
    crops->click();
    QVERIFY(fixture.app().settings.TolerantCrops);
    // Turning tolerant matching off greys the crops box but keeps its tick: TolerantCrops is still
    // saved as 1, and the user's choice is there when tolerant matching is turned on again.
    tolerant->click();
    QVERIFY(!crops->isEnabled());
    fixture.ShutDown();
    QCOMPARE(fixture.SavedSetting("TolerantCrops"), QString("1"));
    // With both keys loaded the crops box must be enabled from the start, not only after a click
    // on the tolerant box.
    test::WindowFixture reopened(
        {.options_ini = "[Duovex]\r\nTolerantMatching=1\r\nTolerantCrops=1\r\n"});
    QVERIFY(reopened.Find<QCheckBox>("TolerantCropsBox")->isChecked());
    QVERIFY(reopened.Find<QCheckBox>("TolerantCropsBox")->isEnabled());
  }

  // The garbage folder's extras: off and unwritten by default, shown from and saved to the
  // settings file once used, the sidecar fields enabled only with sidecars on.
  void GarbageExtrasShowAndWriteTheirSettings() {
    // The keys that must be missing from an untouched file. SidecarExtensions is among them
    // although its field shows a default list, so showing a default must not count as setting it.
    const QStringList keys = {"GarbageKeepStructure", "ReplaceWith", "MoveSidecars",
                              "SidecarExtensions", "SidecarTwins"};
    {
      test::WindowFixture fixture;
      QVERIFY(!fixture.Find<QCheckBox>("KeepStructureBox")->isChecked());
      QCOMPARE(fixture.Find<QComboBox>("ReplaceWithBox")->currentIndex(), 0);
      QVERIFY(!fixture.Find<QCheckBox>("SidecarsBox")->isChecked());
      QVERIFY(!fixture.Find<QLineEdit>("SidecarExtensionsEdit")->isEnabled());
      QCOMPARE(fixture.Find<QLineEdit>("SidecarExtensionsEdit")->text(),
               QString("xmp pp3 aae dop json"));
      fixture.ShutDown();
      for (const QString& key : keys) QVERIFY2(!fixture.SavedFile().contains(key), qPrintable(key));
    }
    {
      test::WindowFixture fixture;
      fixture.Find<QCheckBox>("KeepStructureBox")->click();
      fixture.Find<QComboBox>("ReplaceWithBox")->setCurrentIndex(2);
      fixture.Find<QCheckBox>("SidecarsBox")->click();
      // Ticking the sidecars box is what enables the extensions field, at once and without leaving
      // the sub-page.
      QVERIFY(fixture.Find<QLineEdit>("SidecarExtensionsEdit")->isEnabled());
      fixture.Find<QLineEdit>("SidecarExtensionsEdit")->setText("xmp dop");
      fixture.Find<QCheckBox>("SidecarTwinsBox")->click();
      const Settings& s = fixture.app().settings;
      QVERIFY(s.GarbageKeepStructure && s.MoveSidecars && s.SidecarTwins);
      QCOMPARE(s.ReplaceWith, 2);
      // ReplaceWith stores the index of the combo box, and MethodOf turns it into the method of
      // removal: entry 2 is the hard link. Reordering the entries would change what saved files
      // mean.
      QCOMPARE(MethodOf(s), RemovalMethod::kHardLink);
      fixture.ShutDown();
      QCOMPARE(fixture.SavedSetting("GarbageKeepStructure"), QString("1"));
      QCOMPARE(fixture.SavedSetting("ReplaceWith"), QString("2"));
      QCOMPARE(fixture.SavedSetting("SidecarExtensions"), QString("xmp dop"));
      QCOMPARE(fixture.SavedSetting("SidecarTwins"), QString("1"));
    }
    test::WindowFixture fixture(
        {.options_ini =
             "[Duovex]\r\nReplaceWith=3\r\nMoveSidecars=1\r\nSidecarExtensions=xmp\r\n"});
    QCOMPARE(fixture.Find<QComboBox>("ReplaceWithBox")->currentIndex(), 3);
    QVERIFY(fixture.Find<QCheckBox>("SidecarsBox")->isChecked());
    QCOMPARE(fixture.Find<QLineEdit>("SidecarExtensionsEdit")->text(), QString("xmp"));
    fixture.Find<QComboBox>("ReplaceWithBox")->setCurrentIndex(0);
    fixture.Find<QCheckBox>("SidecarsBox")->click();
    fixture.ShutDown();
    // Turned off again, each stays in the file as off.
    QCOMPARE(fixture.SavedSetting("ReplaceWith"), QString("0"));
    QCOMPARE(fixture.SavedSetting("MoveSidecars"), QString("0"));
    // This window neither loaded nor used GarbageKeepStructure, so it stays out of the file, while
    // the two options turned off above are written as 0.
    QVERIFY(!fixture.SavedFile().contains("GarbageKeepStructure"));
  }

  void OptimizeDropsGoneFilesWithThePagesLocked() {
    test::PairRun run;
    test::WindowFixture& fixture = run.fixture();
    TForm1& form = fixture.form();
    auto* size = fixture.Find<QLabel>("Label54");
    // Kept to compare with the label after Optimize, which must refresh the size without the user
    // asking for it.
    const QString size_after_run = size->text();
    QVERIFY(size_after_run != "DataBase Size: 0 bytes");
    QCOMPARE(fixture.app().database.index().size(), size_t{6});

    // The files go from the disk only; their entries stay in the database until Optimize looks for
    // them. Of the 6 entries 4 are left.
    for (const char* name : {"a40.bmp", "b20.bmp"}) QVERIFY(QFile::remove(run.Path(name)));
    // The members start as the opposite of what is expected, so the checks fail if the gauge never
    // moves and the lambda never fills them in.
    struct {
      bool folders = true, process = true, results = true, options = false, button = true;
    } locked;
    auto* gauge = fixture.Find<QProgressBar>("Gauge6");
    auto* button = fixture.Find<QPushButton>("BitBtn13");
    // The click returns when the work is over and the pages are open again, so the lock can be
    // seen only from inside, through the gauge's signal. The values go in by position, in the
    // order of the members: tabs 0, 2 and 3, then the Options tab 1, then the button.
    QObject::connect(gauge, &QProgressBar::valueChanged, gauge, [&](int value) {
      // The gauge goes back to 0 at the end; that step is skipped so that it cannot overwrite what
      // was seen during the work.
      if (value == 0) return;
      locked = {form.pages().isTabEnabled(0), form.pages().isTabEnabled(2),
                form.pages().isTabEnabled(3), form.pages().isTabEnabled(1), button->isEnabled()};
    });
    form.pages().setCurrentIndex(1);
    QTest::mouseClick(button, Qt::LeftButton);

    QVERIFY(!locked.folders && !locked.process && !locked.results && !locked.button);
    QVERIFY(locked.options);
    QCOMPARE(fixture.app().database.index().size(), size_t{4});
    QVERIFY(size->text() != size_after_run);
    QCOMPARE(gauge->value(), 0);
    for (int page = 0; page < 5; ++page) QVERIFY(form.pages().isTabEnabled(page));
    QVERIFY(button->isEnabled());
    QCOMPARE(form.pages().currentIndex(), 1);
    QVERIFY(fixture.services().errors.isEmpty());
  }

  // "Import fingerprints...": the chosen bundle goes into the database, another machine's
  // entries as remote records, a damaged entry named in an error box; a file that is no bundle
  // changes nothing and says why.
  void ImportFingerprintsTakesABundleAndNamesWhatItSkipped() {
    // The bundle is made in memory with two entries that differ only in their path, so the skipped
    // one can have been refused for nothing else.
    test::WindowFixture fixture;
    BundleEntry entry{.host = "nas",
                      .volume = "dev:8:1",
                      .path = "photos/a.jpg",
                      .size = 1234,
                      .mtime_ns = 1,
                      .ctime_ns = 1,
                      .inode = 7,
                      .mode = 0100644,
                      .digests = {.content = Digest128{.high = 1, .low = 2}, .pixels = {}},
                      .plain = FingerprintRecord{},
                      .cut = {}};
    BundleEntry escaping = entry;
    // The path climbs out of the root named in the header, so the entry must be left out and
    // reported while its neighbour is still imported.
    escaping.path = "../etc/passwd";
    // The 2 in the trailer counts both entries, the refused one too: the bundle itself is
    // complete.
    const std::string bytes = EncodeBundleHeader("/srv") + EncodeBundleEntry(entry) +
                              EncodeBundleEntry(escaping) + EncodeBundleTrailer(2, true);
    // The length is given because the bytes are binary: a conversion from a plain char pointer
    // would end at the first zero byte.
    const QString bundle = fixture.WriteFile(
        "nas.dvb", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QString not_bundle = fixture.WriteFile("other.dvb", "not a bundle at all");
    auto* button = fixture.Find<QPushButton>("ImportFingerprintsButton");
    auto* result = fixture.Find<QLabel>("ImportFingerprintsResult");
    QVERIFY(button != nullptr && result != nullptr);
    fixture.form().pages().setCurrentIndex(1);

    struct Case {
      const char* name;
      QString file;
      std::size_t remote_records;
      const char* said;
      const char* error;
    };
    // The order of the cases matters, as both work on one database: the file that is no bundle
    // comes first, when 0 remote records proves that nothing was added. After the real bundle
    // there is 1.
    const Case cases[] = {
        {.name = "no bundle",
         .file = not_bundle,
         .remote_records = 0,
         .said = "Nothing was imported.",
         .error = "is not a fingerprint bundle"},
        {.name = "bundle",
         .file = bundle,
         .remote_records = 1,
         .said = "1 of other machines kept as remote records",
         .error = "leaves its root"},
    };
    for (const Case& c : cases) {
      // Cleared for each case, so that the count of one error box below belongs to this import
      // alone.
      fixture.services().errors.clear();
      fixture.services().open_answers.push_back(c.file);
      QTest::mouseClick(button, Qt::LeftButton);
      QVERIFY2(result->text().contains(c.said), c.name);
      // One box in both cases: for the wrong file it gives the reason, for the bundle it names the
      // skipped entry although the import went through.
      QCOMPARE(fixture.services().errors.size(), 1);
      QVERIFY2(fixture.services().errors.front().contains(c.error), c.name);
      std::vector<std::string> problems;
      QCOMPARE(RemoteRecordsOf(fixture.app().database, problems).size(), c.remote_records);
      // Button and tabs must be usable again after a refused file as well as after a successful
      // import.
      QVERIFY(button->isEnabled());
      for (int page = 0; page < 5; ++page) QVERIFY(fixture.form().pages().isTabEnabled(page));
    }
    // Saved in the commit: the companion is on the disk.
    QVERIFY(QFile::exists(fixture.home() + "Data/DBase.remote"));
    // A cancelled file box does nothing.
    fixture.services().errors.clear();
    fixture.services().open_answers.push_back(std::nullopt);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(fixture.services().errors.isEmpty());
  }
};

// Gives the test program one function to call for this class; qExec returns 0 when no test has
// failed.
int RunOptionsPageTest(int argc, char** argv) {
  OptionsPageTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "options_page_test.moc"
