/*
 * Checks the main window from start-up to shutdown, against the real widgets and the files left on
 * disk. Most cases build a WindowFixture, often from ini text, act on the form or the application,
 * then call ShutDown and read back what was saved. The start-up error, database-in-use and
 * whole-run cases call RunDesktopProgram on a home folder instead, with ScriptedServices
 * collecting the errors. The cases share no state, since each makes its own fixture, home folder
 * or window.
 */
#include "window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/window/window_fixture.h"
#include "ui/folder_check_list.h"
#include "ui/tray_icon.h"
#include "window/debug_window.h"
#include "window/desktop_program.h"
#include "window/folders_page.h"
#include "window/options_page.h"

namespace duovex {

// QTest runs the private slots as test cases, so a helper must not be declared among them.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowHasItsPagesCaptionAndSize() {
    test::WindowFixture fixture;
    TForm1& form = fixture.form();
    QCOMPARE(form.windowTitle(), QString("Duovex"));
    QVERIFY(form.width() >= 713 && form.height() >= 456);
    QCOMPARE(form.size(), form.minimumSize());  // opens at its least size
    // The two lists run in parallel in tab order, which is not the order of the numbers: TabSheet6
    // comes second. Tests pick pages by index, such as 1 for Options, so moving a tab changes what
    // they act on.
    const QStringList captions = {"Folders", "Options", "Process", "Results", "About"};
    const QStringList names = {"TabSheet1", "TabSheet6", "TabSheet3", "TabSheet4", "TabSheet5"};
    QCOMPARE(form.pages().count(), 5);
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(form.pages().tabText(i), captions[i]);
      QCOMPARE(form.pages().widget(i)->objectName(), names[i]);
      QVERIFY(!form.pages().tabIcon(i).isNull());
    }
    QCOMPARE(fixture.Find<QLabel>("Label45")->text(), QString("v 1.5.0"));
    QVERIFY(fixture.Find<QLabel>("Label44")->text().isEmpty());
  }

  void CaptionsFitTheWindowWithTheDesktopFont() {
    test::WindowFixture fixture;
    TForm1& form = fixture.form();
    form.show();
    for (int page = 0; page < form.pages().count(); ++page) {
      form.pages().setCurrentIndex(page);
      // The newly shown page gets its layout while events are processed; widths read before that
      // would not be the ones a user sees.
      QCoreApplication::processEvents();
      for (QLabel* label : form.pages().widget(page)->findChildren<QLabel*>()) {
        // A wrapped label may rightly be narrower than its size hint, an empty one has nothing to
        // clip, and one hidden inside its page may not have been laid out.
        if (label->wordWrap() || label->text().isEmpty() || !label->isVisibleTo(&form)) continue;
        QVERIFY2(label->width() >= label->sizeHint().width(),
                 qPrintable(label->objectName() + " is clipped"));
      }
    }
  }

  // Follows each value from the ini file to the field, to the running settings and back to the
  // file. HWMlp=1.234 shows as 23, the percentage above 1, and becomes 1 + 23/100 = 1.23.
  // HWMlp=0.5 shows as 0 and stays 0.5 while running, but is saved as 1, which is 1 + 0/100. The
  // 500 and 1.1 in the other columns are the values used when the ini does not name that setting.
  void FormCreatePassesSettingsThroughTheHandlers() {
    const struct {
      const char* name;
      const char* ini;
      const char* field;
      int shown;
      double hwmlp_while_running;
      int auto_save_while_running;
      const char* saved_key;
      const char* saved_text;
    } cases[] = {
        {.name = "HWMlp rounds to 23",
         .ini = "HWMlp=1.234",
         .field = "SpinEdit6",
         .shown = 23,
         .hwmlp_while_running = 1.23,
         .auto_save_while_running = 500,
         .saved_key = "HWMlp",
         .saved_text = "1.23"},
        {.name = "HWMlp below 1 shows 0",
         .ini = "HWMlp=0.5",
         .field = "SpinEdit6",
         .shown = 0,
         .hwmlp_while_running = 0.5,
         .auto_save_while_running = 500,
         .saved_key = "HWMlp",
         .saved_text = "1"},
        {.name = "AutoSaveInterval clamps",
         .ini = "AutoSaveInterval=50000",
         .field = "SpinEdit4",
         .shown = 10000,
         .hwmlp_while_running = 1.1,
         .auto_save_while_running = 10000,
         .saved_key = "AutoSaveInterval",
         .saved_text = "10000"},
    };
    for (const auto& c : cases) {
      test::WindowFixture fixture({.options_ini = QString("[Duovex]\r\n%1\r\n").arg(c.ini)});
      QVERIFY2(fixture.Find<QSpinBox>(c.field)->value() == c.shown, c.name);
      // The comparison is exact, so a handler whose arithmetic ends one bit away from the literal
      // fails here.
      QVERIFY2(fixture.app().settings.HWMlp == c.hwmlp_while_running, c.name);
      QVERIFY2(fixture.app().settings.AutoSaveInterval == c.auto_save_while_running, c.name);
      // The running values must be checked before this call, because shutting down can still
      // change them, as the 0.5 case shows.
      fixture.ShutDown();
      QVERIFY2(fixture.SavedSetting(c.saved_key) == c.saved_text,
               qPrintable(QString("%1: saved %2").arg(c.name, fixture.SavedSetting(c.saved_key))));
    }
  }

  void DifferenceAboveTwoHundredIsCapped() {
    test::WindowFixture fixture;
    auto* field = fixture.Find<QSpinBox>("SpinEdit5");
    field->setValue(350);
    // The field itself must fall back to 200, not just the setting, or the window would show a
    // limit that is not in use.
    QCOMPARE(field->value(), 200);
    QCOMPARE(fixture.app().settings.Difference, 200);
    field->setValue(150);
    QCOMPARE(fixture.app().settings.Difference, 150);
  }

  void OpensOnTheFoldersPageWhateverSubPageWasShown() {
    // OptionsListPosition picks a sub-page inside Options, so it must not move the main tabs away
    // from index 0.
    test::WindowFixture fixture({.options_ini = "[Duovex]\r\nOptionsListPosition=3\r\n"});
    QCOMPARE(fixture.form().pages().currentIndex(), 0);
  }

  void FolderListsAndTheTreeFolderRoundTrip() {
    test::WindowFixture fixture({.options_ini =
                                     "[Duovex]\r\nDefDir=%HOME%Photos\r\n"
                                     "[Scanned Folders]\r\nCount=2\r\nDir1=/b\r\nChecked1=1\r\n"
                                     "Dir2=/A\r\nChecked2=0\r\n"
                                     "[New Folders]\r\nCount=1\r\nDir1=/n\r\nChecked1=0\r\n"
                                     "[Exclude Folders]\r\nCount=0\r\n",
                                 .folders = {"Photos"}});
    const QString photos = fixture.home() + "Photos";
    FoldersPage& page = fixture.form().folders_page();
    // List 0 holds the scanned folders and list 1 the new ones. The ticks must move with their
    // paths when sorted: /b was Dir1 with Checked1=1 and is now item 1, still ticked.
    FolderCheckList& scanned = page.list(0);
    QCOMPARE(scanned.count(), 2);
    QCOMPARE(scanned.item(0)->text(), QString("/A"));  // sorted without regard to case
    QCOMPARE(scanned.item(1)->checkState(), Qt::Checked);
    QCOMPARE(page.list(1).count(), 1);
    QCOMPARE(QString::fromStdString(page.SelectedFolder()), photos);

    // Added to the application's list and not through the page. It comes after /n in time but must
    // be saved before it, as Dir1.
    fixture.app().fresh.Add("/m", true);
    fixture.ShutDown();
    QCOMPARE(fixture.SavedSetting("DefDir"), photos);
    // Dropping the carriage returns lets one expected text match either kind of line ending.
    const QString saved = fixture.SavedFile().remove('\r');
    QVERIFY2(saved.contains("[New Folders]\nCount=2\nDir1=/m\nChecked1=1\nDir2=/n\n"),
             qPrintable(saved));
  }

  void WithoutATrayMinimisingKeepsAnOrdinaryWindow() {
    test::WindowFixture fixture({.tray_available = false});
    TForm1& form = fixture.form();
    form.show();
    form.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(form.isVisible());
    QVERIFY(form.isMinimized());
    // With no tray icon, the outcome of a run must still reach the label in the window.
    fixture.events().ResultsReady(0);
    QCOMPARE(fixture.Find<QLabel>("BalloonText")->text(), QString("No duplicates found"));
  }

  void WithATrayMinimisingHidesAndDoubleClickBringsBack() {
    test::WindowFixture fixture({.tray_available = true});
    TForm1& form = fixture.form();
    form.show();
    form.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(!form.isVisible());
    // Emitting the signal stands in for a double click on the icon, which a test cannot make on a
    // desktop tray.
    emit form.tray().DoubleClicked();
    QVERIFY(form.isVisible());
    QVERIFY(!form.isMinimized());
  }

  void TrayShowsTheApplicationIconAfterCreation() {
    test::WindowFixture fixture;
    QVERIFY(fixture.form().tray().text().isEmpty());
    QVERIFY(!fixture.form().tray().framed());
    QCOMPARE(fixture.form().tray().hint(), QString("Duovex"));
  }

  void StartUpErrorEndsWithoutWritingAnything() {
    // A file where the Data folder should be: the settings cannot be loaded.
    QTemporaryDir home;
    QFile data(home.filePath("Data"));
    QVERIFY(data.open(QIODevice::WriteOnly) && data.write("keep") == 4);
    // Closing flushes the four bytes to disk and lets the same QFile be opened again for reading
    // below.
    data.close();
    test::ScriptedServices services;
    QCOMPARE(RunDesktopProgram((home.path() + "/").toStdString(), services, false), 1);
    QCOMPARE(services.errors.size(), 1);
    QVERIFY2(services.errors[0].contains(home.path()), qPrintable(services.errors[0]));
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), QByteArray("keep"));
  }

  void DatabaseInUseEndsWithoutWritingAnything() {
    // This fixture must stay alive during the second start, since its open database is what makes
    // that start fail.
    test::WindowFixture running({.options_ini = "[Duovex]\r\nDifference=42\r\n"});
    const QString before = running.SavedFile();
    test::ScriptedServices services;
    QCOMPARE(RunDesktopProgram(running.home().toStdString(), services, false), 1);
    QCOMPARE(services.errors.size(), 1);
    QCOMPARE(running.SavedFile(), before);
  }

  void ProgramRunsStartUpWindowsAndShutDownInOrder() {
    QTemporaryDir home;
    QDir(home.path()).mkpath("Photos");
    QFile ini(home.filePath("Data/Options.ini"));
    QDir(home.path()).mkpath("Data");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[Duovex]\r\nHWMlp=1.234\r\nDefDir=%1/Photos\r\n").arg(home.path()).toUtf8());
    ini.close();

    QString title;
    bool debug_hidden = false;
    // RunDesktopProgram blocks until the window closes, so the checks on the live windows are
    // queued first and run once its event loop starts. Closing the form there is what lets the
    // call return.
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        // debug_hidden starts as false, so the test also fails if no Form2 exists at all.
        if (widget->objectName() == "Form2") debug_hidden = !widget->isVisible();
        if (auto* form = qobject_cast<TForm1*>(widget)) {
          title = form->windowTitle();
          form->close();
        }
      }
    });
    test::ScriptedServices services;
    QCOMPARE(RunDesktopProgram((home.path() + "/").toStdString(), services, false), 0);
    QVERIFY(services.errors.isEmpty());
    QCOMPARE(title, QString("Duovex"));
    QVERIFY(debug_hidden);
    // FormDestroy ran before SaveSettings: the field's value and the tree's folder were saved.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(ini.readAll());
    // The line ending is part of the search because HWMlp=1.23 alone would also match an unrounded
    // 1.234.
    QVERIFY2(saved.contains("HWMlp=1.23\n") || saved.contains("HWMlp=1.23\r\n"), qPrintable(saved));
    QVERIFY2(saved.contains("DefDir=" + home.path() + "/Photos"), qPrintable(saved));
    QVERIFY(saved.contains("[Scanned Folders]"));
    // CloseDatabase wrote the database files.
    QVERIFY(QFile::exists(home.filePath("Data/DBase.idb")));
  }

  void DebugWindowHidesItself() {
    TForm2 debug;
    QCOMPARE(debug.windowTitle(), QString("Debug"));
    QCOMPARE(debug.size(), QSize(209, 260));
    QVERIFY(!debug.isVisible());
  }
};

// Returns the result of qExec, which is 0 when all cases pass. It makes no QApplication, so the
// caller must have created one before any widget is built.
int RunMainWindowTest(int argc, char** argv) {
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "main_window_test.moc"
