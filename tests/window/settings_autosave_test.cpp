// Settings and folder lists reach Data/Options.ini as they change, so a program that never gets
// to its clean exit (a crash, a kill) starts again with them; nothing is written when nothing
// changed. The window comes back at the size it was left, and the folder tree opens on the
// user's home folder rather than on the program's own.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/error.h"
#include "core/settings_store.h"
#include "tests/window/window_fixture.h"
#include "ui/spin_edit.h"
#include "window/folders_page.h"
#include "window/main_window.h"
#include "window/options_page.h"
#include "window/window_geometry.h"

namespace duovex {
namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// HOME for the life of the object.
class UserHome {
 public:
  UserHome() : before_(qgetenv("HOME")) { qputenv("HOME", dir_.path().toUtf8()); }
  ~UserHome() { qputenv("HOME", before_); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray before_;
};

}  // namespace

class SettingsAutosaveTest : public QObject {
  Q_OBJECT

 private slots:
  // Each change is on disk once its events are handled, with no clean exit: a new start over
  // that file (while the first window never reached its shut-down, as after a kill) shows it.
  void ChangesSurviveAProgramThatNeverExits() {
    test::WindowFixture fixture({.folders = {"pics"}});
    const QString pics = fixture.home() + "pics";
    {
      const struct {
        const char* name;
        std::function<void(test::WindowFixture&)> change;
        const char* key;
        QString value;
      } changes[] = {
          {.name = "a tick box",
           .change = [](test::WindowFixture& f) { f.Find<QCheckBox>("CheckBox1")->click(); },
           .key = "CutFields",
           .value = "1"},
          {.name = "a number field",
           .change = [](test::WindowFixture& f) { f.Find<SpinEdit>("SpinEdit5")->setValue(33); },
           .key = "Difference",
           .value = "33"},
          {.name = "the options list",
           .change = [](test::WindowFixture& f) { f.form().options_page().SelectOptionsPage(2); },
           .key = "OptionsListPosition",
           .value = "2"},
          {.name = "the folder tree",
           .change =
               [&pics](test::WindowFixture& f) {
                 f.form().folders_page().OpenAt(pics.toStdString());
               },
           .key = "DefDir",
           .value = pics},
      };
      for (const auto& c : changes) {
        c.change(fixture);
        QCoreApplication::processEvents();
        QVERIFY2(fixture.SavedSetting(c.key) == c.value,
                 qPrintable(QString("%1: %2=%3").arg(c.name, c.key, fixture.SavedSetting(c.key))));
      }
      fixture.Find<QPushButton>("BitBtn2")->click();  // ">": the tree's folder to the new folders
      QCoreApplication::processEvents();
      QVERIFY2(fixture.SavedFile().contains("[New Folders]\nCount=1\nDir1=" + pics + "\n"),
               qPrintable(fixture.SavedFile()));
    }
    test::WindowFixture again({.files = {{"Data/Options.ini", fixture.SavedFile().toUtf8()}}});
    QVERIFY(again.Find<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(again.Find<SpinEdit>("SpinEdit5")->value(), 33);
    QCOMPARE(again.app().fresh.Count(), 1);
    QCOMPARE(QString::fromStdString(again.app().fresh.at(0).path), pics);
    QCOMPARE(QString::fromStdString(again.form().folders_page().SelectedFolder()), pics);
  }

  // A settings file that cannot be written is said once in the operations log, not at every
  // change, and stays as it was; the clean exit still fails with it (and says so).
  void AFileThatCannotBeWrittenIsSaidOnce() {
    test::WindowFixture fixture({.options_ini = "[Duovex]\nDifference=3\n"});
    const QString path = fixture.home() + "Data/Options.ini";
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    for (const int value : {20, 21, 22}) {
      fixture.Find<SpinEdit>("SpinEdit5")->setValue(value);
      QCoreApplication::processEvents();
    }
    const QString log = fixture.Find<QPlainTextEdit>("Memo1")->toPlainText();
    QCOMPARE(log.count("Unable to write to " + path), 1);
    QCOMPARE(fixture.SavedFile(), QString("[Duovex]\nDifference=3\n"));
    QVERIFY_THROWS_EXCEPTION(Error, fixture.form().FormDestroy());
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
  }

  // A start, a look at every page and no change: the file keeps its bytes.
  void NothingChangedNothingWritten() {
    test::WindowFixture first({.folders = {"pics"}});
    first.form().folders_page().OpenAt((first.home() + "pics").toStdString());
    first.ShutDown();
    const QByteArray file = first.SavedFile().toUtf8();
    QVERIFY(file.contains("DefDir="));

    test::WindowFixture fixture({.folders = {"pics"}, .files = {{"Data/Options.ini", file}}});
    fixture.form().show();
    for (int page = 0; page < fixture.form().pages().count(); ++page) {
      fixture.form().pages().setCurrentIndex(page);
      QCoreApplication::processEvents();
    }
    QCOMPARE(fixture.SavedFile().toUtf8(), file);
  }

  // The size the window was left at comes back at the next start; Options.ini keeps only its
  // own keys. A damaged or oversized geometry file leaves the default size.
  void WindowSizeIsRemembered() {
    QByteArray geometry;
    QSize left_at;
    {
      test::WindowFixture fixture;
      TForm1& form = fixture.form();
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      left_at = form.minimumSize() + QSize(40, 30);
      form.resize(left_at);
      QCoreApplication::processEvents();
      fixture.ShutDown();
      geometry = ReadBytes(fixture.home() + "Data/Window.geometry");
      QVERIFY(!fixture.SavedFile().contains("eometry"));
    }
    QVERIFY(!geometry.isEmpty());
    const struct {
      const char* name;
      QByteArray file;
      bool restored;
    } cases[] = {
        {.name = "as saved", .file = geometry, .restored = true},
        {.name = "damaged", .file = geometry.left(10), .restored = false},
        {.name = "not ours", .file = QByteArray(100000, 'x'), .restored = false},
    };
    for (const auto& c : cases) {
      test::WindowFixture fixture({.files = {{"Data/Window.geometry", c.file}}});
      TForm1& form = fixture.form();
      QVERIFY2(form.size() == (c.restored ? left_at : form.minimumSize()), c.name);
    }
  }

  // The tree opens on the user's home folder while DefDir is still the program's own folder,
  // and on the last folder used once there is one.
  void FolderTreeOpensOnHomeOrTheLastFolderUsed() {
    const UserHome user;
    const struct {
      const char* name;
      const char* ini;
      const char* opens;  // relative to the program's folder; nullptr: the user's home
    } cases[] = {
        {.name = "first start", .ini = "", .opens = nullptr},
        {.name = "DefDir the program's folder",
         .ini = "[Duovex]\nDefDir=%HOME%\n",
         .opens = nullptr},
        {.name = "a folder used", .ini = "[Duovex]\nDefDir=%HOME%pics\n", .opens = "pics"},
    };
    for (const auto& c : cases) {
      test::WindowFixture fixture({.options_ini = c.ini, .folders = {"pics"}});
      const QString expected = c.opens ? fixture.home() + c.opens : user.path();
      QVERIFY2(QString::fromStdString(fixture.form().folders_page().SelectedFolder()) == expected,
               c.name);
    }
  }
};

int RunSettingsAutosaveTest(int argc, char** argv) {
  SettingsAutosaveTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "settings_autosave_test.moc"
