#include "window/results_page.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "app/application.h"
#include "app/safe_removal.h"
#include "results/result_rows_view.h"
#include "tests/window/pair_run.h"
#include "ui/preview_box.h"
#include "window/main_window.h"
#include "window/process_page.h"

namespace duovex {
namespace {

// Where a48 (48 x 36, never enlarged) lands in a 337 x 145 preview.
constexpr QPoint kA48TopLeft{(337 - 48) / 2, (145 - 36) / 2};  // (144, 54)

QRgb Pixel(test::PairRun& run, const char* image, QPoint at) {
  return run.fixture().Find<PreviewBox>(image)->canvas().pixel(at);
}

QRgb ButtonFace(test::PairRun& run) {
  return run.fixture().Find<PreviewBox>("Image1")->palette().color(QPalette::Button).rgb();
}

// The viewer shows the pair of this result-list line: both captions and both paths.
void VerifyShows(test::PairRun& run, const QString& line) {
  const QStringList names = line.split(" and ");
  QCOMPARE(run.Text("GroupBox5"), "Best File: " + names[0]);
  QCOMPARE(run.Text("GroupBox6"), names[1]);
  QCOMPARE(run.Text("Label17"), run.Path(names[0]));
  QCOMPARE(run.Text("Label23"), run.Path(names[1]));
}

void VerifyCleared(test::PairRun& run) {
  QCOMPARE(run.Text("GroupBox5"), QString("Best File: File1"));
  QCOMPARE(run.Text("GroupBox6"), QString("File2"));
  for (const char* label : {"Label17", "Label18", "Label19", "Label23", "Label24", "Label25"}) {
    QVERIFY2(run.Text(label).isEmpty(), label);
  }
}

bool Exists(const QString& path) { return QFile::exists(path); }

// The engine's selected row once the list box on screen is seen to show the same one; -2 when
// the two disagree.
int SelectedRow(test::PairRun& run) {
  const int shown = run.list().SelectedRow();
  const int engine = run.fixture().app().sets.rows.Selected();
  if (shown != engine) qWarning("the list box shows row %d, the engine has row %d", shown, engine);
  return shown == engine ? engine : -2;
}

}  // namespace

class ResultsPageTest : public QObject {
  Q_OBJECT

 private slots:
  void FinishedRunListsThePairsAndShowsTheFirst() {
    test::PairRun run;
    const QStringList rows = run.Rows();
    QCOMPARE(rows.size(), 4);
    for (const char* line : {"a48.bmp and a40.bmp", "a48.bmp and a32.bmp", "a40.bmp and a32.bmp",
                             "b30.bmp and b20.bmp"}) {
      QVERIFY2(rows.contains(line), qPrintable(rows.join(" | ")));
    }
    QCOMPARE(run.fixture().form().pages().currentIndex(), 3);
    QCOMPARE(SelectedRow(run), 0);
    VerifyShows(run, rows[0]);

    run.ClickRow(run.RowOf("a48.bmp and a40.bmp"));
    QCOMPARE(run.Text("Label18"), QString("5,1 KB (5238 bytes)"));  // 54 + 36 rows of 144 bytes
    QCOMPARE(run.Text("Label19"), QString("48x36"));
    QCOMPARE(run.Text("Label25"), QString("40x30"));
    QCOMPARE(run.fixture().Find<QLabel>("Label17")->toolTip(), run.Path("a48.bmp"));
    // Drawn at its own size, centred; the box around it keeps the button face.
    QCOMPARE(Pixel(run, "Image1", kA48TopLeft), qRgb(0, 0, 0x40));
    QCOMPARE(Pixel(run, "Image1", kA48TopLeft - QPoint(1, 0)), ButtonFace(run));
    QCOMPARE(Pixel(run, "Image1", kA48TopLeft + QPoint(48, 0)), ButtonFace(run));
    QCOMPARE(run.fixture().Find<PreviewBox>("Image1")->toolTip(), QString("Click to Open"));
  }

  void OnlyTheLeftButtonOverARowShowsItsPair() {
    test::PairRun run;
    const QStringList rows = run.Rows();
    run.ClickRow(2);
    VerifyShows(run, rows[2]);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
      run.ClickRow(3, button);
      VerifyShows(run, rows[2]);
      // The selection stays on the pair on screen, so Delete acts on what the user sees.
      QCOMPARE(SelectedRow(run), 2);
    }
    // A release below the last row does nothing.
    ListBox& list = run.list();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(5, list.viewport()->height() - 2));
    VerifyShows(run, rows[2]);
  }

  void NavigationKeysShowTheSelectedPair() {
    test::PairRun run;
    const QStringList rows = run.Rows();
    ListBox& list = run.list();
    run.ClickRow(0);
    QTest::keyClick(&list, Qt::Key_Down);
    VerifyShows(run, rows[1]);
    QTest::keyClick(&list, Qt::Key_End);
    VerifyShows(run, rows[3]);

    // Down on the last row shows that row again; Tab and letters do nothing.
    run.fixture().Find<QLabel>("Label17")->setText("stale");
    QTest::keyClick(&list, Qt::Key_Tab);
    QTest::keyClick(&list, Qt::Key_A);
    QCOMPARE(run.Text("Label17"), QString("stale"));
    QCOMPARE(SelectedRow(run), 3);
    QTest::keyClick(&list, Qt::Key_Down);
    VerifyShows(run, rows[3]);

    // With no selection a navigation key clears the viewer.
    Application& app = run.fixture().app();
    SelectResultRow(app.observer, app.sets, -1);
    run.fixture().form().results_page().ListBox1KeyUp(Qt::Key_Up);
    VerifyCleared(run);
  }

  void ClickOnAPreviewOpensItsFileWhileItExists() {
    test::PairRun run;
    run.ClickRow(run.RowOf("a48.bmp and a32.bmp"));
    auto* second = run.fixture().Find<PreviewBox>("Image2");
    QTest::mouseClick(run.fixture().Find<PreviewBox>("Image1"), Qt::LeftButton);
    QTest::mouseClick(second, Qt::RightButton);
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(run.fixture().services().opened,
             QStringList({run.Path("a48.bmp"), run.Path("a32.bmp")}));
    QVERIFY(QFile::remove(run.Path("a32.bmp")));
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(run.fixture().services().opened.size(), 2);
  }

  void DeletedFileKeepsItsLabelsButHasNoPreview() {
    test::PairRun run;
    QVERIFY(QFile::remove(run.Path("a48.bmp")));
    run.ClickRow(run.RowOf("a48.bmp and a40.bmp"));
    QCOMPARE(run.Text("Label19"), QString("48x36"));
    QCOMPARE(run.Text("Label18"), QString("5,1 KB (5238 bytes)"));
    PreviewBox reference;
    reference.PreviewClear();
    reference.PreviewUnavailable();
    QCOMPARE(run.fixture().Find<PreviewBox>("Image1")->canvas(), reference.canvas());
    QVERIFY(run.fixture().Find<PreviewBox>("Image2")->canvas() != reference.canvas());
  }

  void CutFrameColourTurnsBlackAtAMeanSumOf384() {
    const struct {
      const char* name;
      int blue, green, red;
      bool cut_fields;
      std::optional<QRgb> corner;  // nothing: the picture's own pixel, no frame
    } cases[] = {
        {.name = "383 is white",
         .blue = 128,
         .green = 128,
         .red = 127,
         .cut_fields = true,
         .corner = qRgb(255, 255, 255)},
        {.name = "384 is black",
         .blue = 128,
         .green = 128,
         .red = 128,
         .cut_fields = true,
         .corner = qRgb(0, 0, 0)},
        {.name = "no frame with CutFields off",
         .blue = 128,
         .green = 128,
         .red = 128,
         .cut_fields = false,
         .corner = std::nullopt},
    };
    test::PairRun run;
    const int row = run.RowOf("a48.bmp and a40.bmp");
    Application& app = run.fixture().app();
    CompactRecord& record = *app.sets.fingerprints[app.sets.pairs[row].first];
    for (const auto& c : cases) {
      record.CropState = kCropStateDone;
      record.CropTop = record.CropLeft = 0;
      record.CropBottom = record.CropRight = 1;
      record.MeanBlue = c.blue;
      record.MeanGreen = c.green;
      record.MeanRed = c.red;
      run.fixture().Find<QCheckBox>("CheckBox1")->setChecked(c.cut_fields);
      run.ClickRow(row);
      const QRgb expected = c.corner.value_or(qRgb(0, 0, 0x40));
      QVERIFY2(Pixel(run, "Image1", kA48TopLeft) == expected, c.name);
      QVERIFY2(Pixel(run, "Image1", kA48TopLeft + QPoint(47, 35)) != ButtonFace(run), c.name);
    }
  }

  void DeleteOnEitherPanelRemovesTheFileAndItsRows() {
    const struct {
      const char* name;
      const char* selected;
      const char* button;
      const char* removed;
      bool garbage;
      int rows_left;
    } cases[] = {
        {.name = "first panel to garbage",
         .selected = "a48.bmp and a40.bmp",
         .button = "BitBtn5",
         .removed = "a48.bmp",
         .garbage = true,
         .rows_left = 2},
        {.name = "second panel erased",
         .selected = "a40.bmp and a32.bmp",
         .button = "BitBtn6",
         .removed = "a32.bmp",
         .garbage = false,
         .rows_left = 2},
        {.name = "last pair",
         .selected = "b30.bmp and b20.bmp",
         .button = "BitBtn6",
         .removed = "b20.bmp",
         .garbage = true,
         .rows_left = 3},
    };
    for (const auto& c : cases) {
      test::PairRun run;
      run.fixture().Find<QCheckBox>("CheckBox3")->setChecked(c.garbage);
      const QStringList before = run.Rows();
      const int selected = run.RowOf(c.selected);
      run.ClickRow(selected);
      QTest::mouseClick(run.fixture().Find<QPushButton>(c.button), Qt::LeftButton);

      QVERIFY2(!Exists(run.Path(c.removed)), c.name);
      QVERIFY2(Exists(run.fixture().home() + "Garbage/" + c.removed) == c.garbage, c.name);
      // The line under the list says where the file went.
      const QString where = c.garbage ? "Moved " + run.Path(c.removed) + " to the garbage folder " +
                                            run.fixture().home() + "Garbage"
                                      : "Erased " + run.Path(c.removed);
      QCOMPARE(run.Text("RunNote"), where);
      const QStringList after = run.Rows();
      QVERIFY2(after.size() == c.rows_left, qPrintable(after.join(" | ")));
      for (const QString& line : after) QVERIFY2(!line.contains(c.removed), c.name);
      // The selection moves up by the removed rows above it, stays on the row that took the
      // removed row's place, and falls back to the last row; the viewer shows it.
      int expected = selected;
      for (int r = 0; r < selected; ++r) expected -= before[r].contains(c.removed) ? 1 : 0;
      expected = std::min(expected, int(after.size()) - 1);
      QVERIFY2(SelectedRow(run) == expected, c.name);
      VerifyShows(run, after[expected]);
    }
  }

  // The Delete key in the list removes the shown pair's right file, Shift+Delete its left one.
  void DeleteKeysInTheListRemoveTheShownFiles() {
    test::PairRun run;
    run.ClickRow(run.RowOf("a40.bmp and a32.bmp"));
    QTest::keyClick(&run.list(), Qt::Key_Delete);
    QVERIFY(!Exists(run.Path("a32.bmp")));
    QVERIFY(Exists(run.Path("a40.bmp")));
    run.ClickRow(run.RowOf("b30.bmp and b20.bmp"));
    QTest::keyClick(&run.list(), Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(!Exists(run.Path("b30.bmp")));
    QVERIFY(Exists(run.Path("b20.bmp")));
  }

  // A ticked trash box sends removed files to the trash whatever the garbage box says; the
  // garbage box, which no longer decides, cannot be changed while it is ticked.
  void TrashTickedMovesToTheTrashWhateverTheGarbageBox() {
    test::PairRun run;
    const QByteArray saved_data_home = qgetenv("XDG_DATA_HOME");
    const QString data_home = run.fixture().MakeFolder("xdg");
    qputenv("XDG_DATA_HOME", data_home.toUtf8());
    auto* garbage = run.fixture().Find<QCheckBox>("CheckBox3");
    garbage->setChecked(false);
    run.fixture().Find<QCheckBox>("UseSystemTrashBox")->setChecked(true);
    QVERIFY(!garbage->isEnabled());
    run.ClickRow(run.RowOf("a40.bmp and a32.bmp"));
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn6"), Qt::LeftButton);
    if (saved_data_home.isNull()) {
      qunsetenv("XDG_DATA_HOME");
    } else {
      qputenv("XDG_DATA_HOME", saved_data_home);
    }
    QVERIFY(!Exists(run.Path("a32.bmp")));
    QVERIFY(Exists(data_home + "/Trash/files/a32.bmp"));
    run.fixture().Find<QCheckBox>("UseSystemTrashBox")->setChecked(false);
    QVERIFY(garbage->isEnabled());
  }

  // The garbage folder went away while the program ran: the file stays, so its rows stay,
  // the operations log and an error box name it, for a Delete button and for auto delete.
  void AFileThatCannotBeRemovedKeepsItsRowsAndIsReported() {
    test::PairRun run;
    test::ScriptedServices& services = run.fixture().services();
    run.fixture().Find<QCheckBox>("CheckBox3")->setChecked(true);
    QVERIFY(QDir(run.fixture().home() + "Garbage").removeRecursively());
    const QStringList before = run.Rows();
    const int selected = run.RowOf("a40.bmp and a32.bmp");
    run.ClickRow(selected);
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn6"), Qt::LeftButton);

    const QString message = "Could not move " + run.Path("a32.bmp") + " to the garbage folder " +
                            run.fixture().home() + "Garbage: No such file or directory";
    QCOMPARE(services.errors, QStringList{message});
    QVERIFY(Exists(run.Path("a32.bmp")));
    QCOMPARE(run.Rows(), before);
    QCOMPARE(SelectedRow(run), selected);
    const QString log = run.fixture().Find<QPlainTextEdit>("Memo1")->toPlainText();
    QVERIFY2(log.contains(": " + message), qPrintable(log));

    services.confirm_answers = {true};
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn11"), Qt::LeftButton);
    QCOMPARE(services.errors.size(), 2);
    QVERIFY2(services.errors[1].startsWith("3 files could not be removed:\n"),
             qPrintable(services.errors[1]));
    QCOMPARE(run.Rows(), before);
    // The rows that stayed keep their selected pair shown, names and all.
    const int shown = SelectedRow(run);
    QVERIFY(shown >= 0);
    VerifyShows(run, before[shown]);
    for (int page = 0; page < 5; ++page) QVERIFY(run.fixture().form().pages().isTabEnabled(page));
  }

  // A removal goes into the journal; Undo (and Ctrl+Z) brings the file back and says so, and
  // a shown file under a protected folder cannot be deleted by hand.
  void UndoRestoresAndProtectedFilesCannotBeDeleted() {
    test::PairRun run;
    run.fixture().Find<QCheckBox>("CheckBox3")->setChecked(true);
    run.ClickRow(run.RowOf("a40.bmp and a32.bmp"));
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn6"), Qt::LeftButton);
    QVERIFY(!Exists(run.Path("a32.bmp")));

    QTest::keyClick(&run.list(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Exists(run.Path("a32.bmp")));
    QVERIFY(!Exists(run.fixture().home() + "Garbage/a32.bmp"));
    auto* outcome = run.fixture().Find<QMessageBox>("UndoOutcome");
    QCOMPARE(outcome->text(), QString("1 file restored."));
    QCOMPARE(outcome->informativeText(), "Restored " + run.Path("a32.bmp"));
    outcome->close();
    // The restored file's pairs are back in the list, and so is the count.
    QCOMPARE(run.Rows().size(), 4);
    QVERIFY(run.RowOf("a40.bmp and a32.bmp") >= 0);
    QCOMPARE(run.Text("BalloonText"), QString("4 duplicates found"));
    QVERIFY(run.Text("RunNote").isEmpty());

    run.fixture().app().protected_folders.Add(run.pics().chopped(1).toStdString(), false);
    run.ClickRow(run.RowOf("a48.bmp and a40.bmp"));
    for (const char* name : {"BitBtn5", "BitBtn6"}) {
      auto* button = run.fixture().Find<QPushButton>(name);
      QVERIFY2(!button->isEnabled(), name);
      QVERIFY2(button->toolTip().contains("protected folder"), name);
    }

    // Auto delete keeps every pair (all files are protected) and says so afterwards.
    const QStringList rows = run.Rows();
    QCOMPARE(rows.size(), 4);
    run.fixture().services().confirm_answers = {true};
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn11"), Qt::LeftButton);
    QCOMPARE(run.Rows(), rows);
    auto* summary = run.fixture().Find<QMessageBox>("AutoDeleteSummary");
    QCOMPARE(summary->text(), "Auto delete removed 0 files to the garbage folder " +
                                  run.fixture().home() + "Garbage; 4 pairs of two protected " +
                                  "files kept.");
    QVERIFY(run.fixture().services().confirmations.back().endsWith(
        "0 files will be moved to the garbage folder " + run.fixture().home() +
        "Garbage. 4 pairs of two protected files will be kept."));
    QStringList captions;
    for (QAbstractButton* button : summary->buttons()) captions << button->text();
    QVERIFY2(captions.contains("Open garbage folder"), qPrintable(captions.join(",")));
    summary->close();

    run.fixture().app().protected_folders.Clear();
    run.ClickRow(run.RowOf("a48.bmp and a40.bmp"));
    QVERIFY(run.fixture().Find<QPushButton>("BitBtn5")->isEnabled());
  }

  // Delete buttons locked for a protected file unlock once a new run shows the pair again
  // with nothing protected.
  void DeleteButtonsFollowTheShownPairAfterARescan() {
    test::PairRun run;
    run.fixture().app().protected_folders.Add(run.pics().chopped(1).toStdString(), false);
    run.ClickRow(run.RowOf("a48.bmp and a40.bmp"));
    QVERIFY(!run.fixture().Find<QPushButton>("BitBtn5")->isEnabled());
    run.fixture().app().protected_folders.Clear();
    run.fixture().form().process_page().BitBtn9Click();
    QVERIFY(!run.Rows().isEmpty());
    for (const char* name : {"BitBtn5", "BitBtn6"}) {
      QVERIFY2(run.fixture().Find<QPushButton>(name)->isEnabled(), name);
    }
  }

  void AutoDeleteAsksFirstThenKeepsTheBestOfEveryPair() {
    test::PairRun run;
    test::ScriptedServices& services = run.fixture().services();
    // The specified sentence, then how many files go and where.
    const QString question =
        "Are you sure want to automatically process the list of similar images?\n\n3 files will "
        "be moved to the garbage folder " +
        run.fixture().home() + "Garbage.";
    services.confirm_answers = {false};
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn11"), Qt::LeftButton);
    QCOMPARE(services.confirmations, QStringList{question});
    QCOMPARE(run.Rows().size(), 4);
    VerifyShows(run, run.Rows()[0]);

    // Escape means cancel: it never starts auto delete, wherever the focus is.
    services.confirm_answers = {true};
    QTest::keyClick(&run.list(), Qt::Key_Escape);
    QTest::keyClick(&run.fixture().form(), Qt::Key_Escape);
    QCOMPARE(services.confirmations.size(), 1);
    QCOMPARE(run.Rows().size(), 4);
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn11"), Qt::LeftButton);
    QCOMPARE(services.confirmations.size(), 2);
    QVERIFY(run.Rows().isEmpty());
    VerifyCleared(run);
    for (const char* kept : {"a48.bmp", "b30.bmp", "c.bmp"}) QVERIFY2(Exists(run.Path(kept)), kept);
    for (const char* gone : {"a40.bmp", "a32.bmp", "b20.bmp"}) {
      QVERIFY2(Exists(run.fixture().home() + "Garbage/" + gone), gone);
    }
    for (int page = 0; page < 5; ++page) QVERIFY(run.fixture().form().pages().isTabEnabled(page));
    QCOMPARE(run.fixture().form().pages().currentIndex(), 3);
  }

  // Closing the window during auto delete stops it after the file being removed, and the
  // window then closes; the files removed so far can be restored from the journal.
  void ClosingDuringAutoDeleteStopsItThenCloses() {
    test::PairRun run;
    run.fixture().form().show();
    run.fixture().services().confirm_answers = {true};
    // The close comes with the first messages processed during the removal, after its first
    // file (each pump is let through by a clock that always moves on).
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(
        std::chrono::steady_clock::now() + std::chrono::hours(1));
    run.fixture().events().SetClock([now] { return *now += std::chrono::seconds(1); });
    QMetaObject::invokeMethod(
        &run.fixture().form(), [&run] { run.fixture().form().close(); }, Qt::QueuedConnection);
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn11"), Qt::LeftButton);
    QVERIFY(!run.fixture().form().isVisible());
    int gone = 0;
    for (const char* name : {"a40.bmp", "a32.bmp", "b20.bmp"})
      gone += Exists(run.Path(name)) ? 0 : 1;
    QCOMPARE(gone, 1);
    QVERIFY(!run.Rows().isEmpty());
    const UndoOutcome undone = UndoRemovalsOf(run.fixture().app(), false);
    QCOMPARE(undone.restored, 1);
  }

  // A bulk removal that reports files still to go shows a progress window whose Stop ends the
  // removal after the current file; the window goes with the removal, the main window stays.
  void StopInTheProgressWindowEndsAutoDeleteAfterTheCurrentFile() {
    test::PairRun run;
    run.fixture().form().show();
    run.fixture().services().confirm_answers = {true};
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(
        std::chrono::steady_clock::now() + std::chrono::hours(1));
    run.fixture().events().SetClock([now] { return *now += std::chrono::seconds(1); });
    auto seen = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        &run.fixture().form(),
        [&run, seen] {
          // As a batch would report it: one file of three gone.
          run.fixture().events().RemovalProgress(1, 3);
          auto* progress = run.fixture().Find<QProgressDialog>("RemovalProgress");
          *seen = progress != nullptr && progress->isVisible() && progress->maximum() == 3 &&
                  progress->value() == 1;
          if (progress == nullptr) return;
          if (auto* stop = progress->findChild<QPushButton*>()) {
            *seen = *seen && stop->text() == "&Stop";
            stop->click();
          }
        },
        Qt::QueuedConnection);
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn11"), Qt::LeftButton);
    QVERIFY(*seen);
    int gone = 0;
    for (const char* name : {"a40.bmp", "a32.bmp", "b20.bmp"})
      gone += Exists(run.Path(name)) ? 0 : 1;
    QCOMPARE(gone, 1);
    QVERIFY(!run.Rows().isEmpty());
    QVERIFY(run.fixture().form().isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(run.fixture().Find<QProgressDialog>("RemovalProgress") == nullptr);
    for (int page = 0; page < 5; ++page) QVERIFY(run.fixture().form().pages().isTabEnabled(page));
  }

  void EscapeDoesNothingAwayFromTheResultsPage() {
    test::PairRun run;
    run.fixture().form().pages().setCurrentIndex(1);
    QTest::keyClick(&run.fixture().form(), Qt::Key_Escape);
    QVERIFY(run.fixture().services().confirmations.isEmpty());
  }

  void SavedListLoadsBackThroughTheDialogs() {
    test::PairRun run;
    test::ScriptedServices& services = run.fixture().services();
    const QString home = run.fixture().home();
    const QStringList rows = run.Rows();

    services.save_answers = {std::nullopt, home + "pairs.txt"};
    auto* save = run.fixture().Find<QPushButton>("BitBtn7");
    QTest::mouseClick(save, Qt::LeftButton);  // cancelled
    QVERIFY(!Exists(home + "pairs.RSL"));
    QTest::mouseClick(save, Qt::LeftButton);
    QFile saved(home + "pairs.RSL");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readLine(), QByteArray("6 4\r\n"));

    // Loading replaces the list by the file's pairs and ends on the Results page.
    run.fixture().app().sets.rows.Clear();
    run.fixture().events().RowsChanged(run.fixture().app().sets.rows, RowsChange::kReset, -1);
    services.open_answers = {home + "missing.RSL", home + "pairs.txt"};
    auto* load = run.fixture().Find<QPushButton>("BitBtn8");
    QTest::mouseClick(load, Qt::LeftButton);  // no such file: nothing happens
    QVERIFY(run.Rows().isEmpty());
    run.fixture().form().pages().setCurrentIndex(0);
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(run.Rows(), rows);
    QCOMPARE(run.fixture().form().pages().currentIndex(), 3);
    for (int page : {0, 1, 3}) QVERIFY(run.fixture().form().pages().isTabEnabled(page));
    VerifyShows(run, rows[0]);
    QVERIFY(services.errors.isEmpty());
  }
};

int RunResultsPageTest(int argc, char** argv) {
  ResultsPageTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "results_page_test.moc"
