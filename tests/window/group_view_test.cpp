// The Results page's group view: the toggle leaves the list as the default, groups fold the
// pairs best first, "Keep best" removes the rest of the selected groups with the same question,
// protected folders and undo as Delete, and the labels name each file's folder kind.

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/application.h"
#include "results/result_rows_view.h"
#include "tests/window/pair_run.h"
#include "window/compare_window.h"
#include "window/group_view.h"
#include "window/main_window.h"
#include "window/results_page.h"

namespace duovex {
namespace {

GroupView& Tree(test::PairRun& run) { return *run.fixture().Find<GroupView>("GroupTree"); }

void ShowGroups(test::PairRun& run, bool on) {
  QTest::mouseClick(run.fixture().Find<QCheckBox>("GroupViewToggle"), Qt::LeftButton);
  QCOMPARE(run.fixture().Find<QCheckBox>("GroupViewToggle")->isChecked(), on);
}

// Each group as "name name ...", files in the tree's order.
QStringList Groups(test::PairRun& run) {
  QStringList groups;
  GroupView& tree = Tree(run);
  for (int g = 0; g < tree.topLevelItemCount(); ++g) {
    QStringList names;
    QTreeWidgetItem* group = tree.topLevelItem(g);
    for (int f = 0; f < group->childCount(); ++f) names << group->child(f)->text(GroupView::kName);
    groups << names.join(' ');
  }
  return groups;
}

QTreeWidgetItem* GroupLedBy(test::PairRun& run, const QString& best) {
  GroupView& tree = Tree(run);
  for (int g = 0; g < tree.topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree.topLevelItem(g);
    if (group->child(0)->text(GroupView::kName) == best) return group;
  }
  return nullptr;
}

bool Exists(const QString& path) { return QFile::exists(path); }

}  // namespace

class GroupViewTest : public QObject {
  Q_OBJECT

 private slots:
  // A file far from its group's best file (linked through another) makes the group chained.
  void ChainedGroupsSaySo() {
    test::PairRun run;
    WorkingSets& sets = run.fixture().app().sets;
    std::size_t far = 0;
    while (sets.files[far].path != run.Path("a32.bmp").toStdString()) ++far;
    auto changed = std::make_shared<CompactRecord>(*sets.fingerprints[far]);
    for (int k = 0; k < kCellCount; ++k) changed->Cells[k] += 50;
    sets.fingerprints[far] = changed;
    ShowGroups(run, true);
    const QString title = GroupLedBy(run, "a48.bmp")->text(GroupView::kName);
    QVERIFY2(title.endsWith(", chained"), qPrintable(title));
    QVERIFY(GroupLedBy(run, "a48.bmp")->toolTip(GroupView::kName).contains("Chained"));
    QVERIFY2(!GroupLedBy(run, "b30.bmp")->text(GroupView::kName).contains("chained"),
             qPrintable(GroupLedBy(run, "b30.bmp")->text(GroupView::kName)));
  }

  // A chain a48-a40-a32 (the pair of a48 and a32 taken out of the list): a32 is no pair of the
  // best file, so it is no part of its group; it stands alone, and Keep best on every group
  // keeps it.
  void AChainComesApartAroundTheBestFile() {
    test::PairRun run;
    RemovePairRow(run.fixture().events(), run.fixture().app().sets,
                  run.RowOf("a48.bmp and a32.bmp"));
    ShowGroups(run, true);
    QStringList groups = Groups(run);
    groups.sort();
    QCOMPARE(groups, QStringList({"a32.bmp", "a48.bmp a40.bmp", "b30.bmp b20.bmp"}));
    const QString alone = GroupLedBy(run, "a32.bmp")->text(GroupView::kName);
    QVERIFY2(alone.endsWith("1 file, paired only with files of other groups (kept)"),
             qPrintable(alone));
    Tree(run).selectAll();
    run.fixture().services().confirm_answers = {true};
    QTest::mouseClick(run.fixture().Find<QPushButton>("KeepBestButton"), Qt::LeftButton);
    QVERIFY(run.fixture().services().confirmations.last().startsWith(
        "Keep 3 files of 3 groups and remove the other 2 files?"));
    for (const char* kept : {"a48.bmp", "a32.bmp", "b30.bmp"})
      QVERIFY2(Exists(run.Path(kept)), kept);
    for (const char* gone : {"a40.bmp", "b20.bmp"}) QVERIFY2(!Exists(run.Path(gone)), gone);
  }

  // A name that fits a reasonable column is shown whole, not cut in the middle.
  void NamesColumnFitsTheNames() {
    test::PairRun run;
    const QString name = "family reunion 2019 0001.bmp";
    run.fixture().app().sets.files[0].path = run.Path(name).toStdString();
    ShowGroups(run, true);
    QTreeWidgetItem* found = nullptr;
    for (int g = 0; g < Tree(run).topLevelItemCount(); ++g) {
      QTreeWidgetItem* group = Tree(run).topLevelItem(g);
      for (int f = 0; f < group->childCount(); ++f) {
        if (group->child(f)->text(GroupView::kName) == name) found = group->child(f);
      }
    }
    QVERIFY(found);
    const QRect shown = Tree(run).visualItemRect(found);
    const int text_room = Tree(run).columnWidth(GroupView::kName) - shown.left();
    QVERIFY2(QFontMetrics(found->font(GroupView::kName)).horizontalAdvance(name) + 6 <= text_room,
             qPrintable(QString::number(text_room)));
  }

  void ListIsTheDefaultAndTheToggleFoldsThePairs() {
    test::PairRun run;
    const QStringList rows = run.Rows();
    QVERIFY(run.list().isVisible());
    QVERIFY(!Tree(run).isVisible());
    QVERIFY(!run.fixture().Find<QPushButton>("KeepBestButton")->isVisible());
    QCOMPARE(run.list().selectionMode(), QAbstractItemView::SingleSelection);

    auto* panel = run.fixture().Find<QWidget>("GroupBox5");
    const QRect panel_at = panel->geometry();
    ShowGroups(run, true);
    QVERIFY(!run.list().isVisible());
    QVERIFY(Tree(run).isVisible());
    // The group view takes the list's place only: the preview panels keep their room.
    run.fixture().Find<QWidget>("TabSheet4")->layout()->activate();
    QCOMPARE(panel->geometry(), panel_at);
    QStringList groups = Groups(run);
    groups.sort();
    // Three copies of one picture in one group, however their three pairs were listed; the
    // largest (the best-rated) first.
    QCOMPARE(groups, QStringList({"a48.bmp a40.bmp a32.bmp", "b30.bmp b20.bmp"}));
    QTreeWidgetItem* a = GroupLedBy(run, "a48.bmp");
    // Three scaled copies lie close to their best file: a small spread, not chained.
    const QString title = a->text(GroupView::kName);
    QVERIFY2(title.startsWith(QString("Group %1: 3 files, 3 pairs, spread ")
                                  .arg(Tree(run).indexOfTopLevelItem(a) + 1)),
             qPrintable(title));
    QVERIFY2(!title.contains("chained"), qPrintable(title));
    QCOMPARE(a->child(0)->text(GroupView::kMarks), QString("best, new folder"));
    QCOMPARE(a->child(1)->text(GroupView::kMarks), QString("new folder"));
    QCOMPARE(a->child(0)->text(GroupView::kFolder), run.pics().chopped(1));
    QCOMPARE(a->child(0)->text(GroupView::kResolution), QString("48x36"));
    QCOMPARE(a->child(0)->text(GroupView::kSize), QString("5,1 KB"));

    // A file row shows a pair that holds it.
    Tree(run).setCurrentItem(a->child(2));
    QVERIFY(run.Text("Label17") == run.Path("a32.bmp") ||
            run.Text("Label23") == run.Path("a32.bmp"));

    ShowGroups(run, false);
    QVERIFY(run.list().isVisible());
    QCOMPARE(run.Rows(), rows);
    // The rows' texts stay as they were; the folder is only drawn after them.
    QCOMPARE(run.fixture().form().results_page().RowNote(0), QString("in pics"));
    QCOMPARE(run.fixture().form().results_page().RowNote(4), QString());
  }

  void KeepBestRemovesTheRestOfTheSelectedGroupsAndUndoRestoresThem() {
    test::PairRun run;
    test::ScriptedServices& services = run.fixture().services();
    ShowGroups(run, true);
    auto* keep = run.fixture().Find<QPushButton>("KeepBestButton");
    QVERIFY(keep->isVisible());
    QVERIFY(!keep->isEnabled());  // nothing selected yet
    GroupLedBy(run, "a48.bmp")->setSelected(true);
    QVERIFY(keep->isEnabled());

    // No: nothing changes.
    services.confirm_answers = {false};
    QTest::mouseClick(keep, Qt::LeftButton);
    QCOMPARE(services.confirmations.last(),
             "Keep 1 file of 1 group and remove the other 2 files?\n\n2 files will be moved to "
             "the garbage folder " +
                 run.fixture().home() + "Garbage.");
    QCOMPARE(run.Rows().size(), 4);

    services.confirm_answers = {true};
    QTest::mouseClick(keep, Qt::LeftButton);
    QVERIFY(Exists(run.Path("a48.bmp")));
    QVERIFY(!Exists(run.Path("a40.bmp")));
    QVERIFY(!Exists(run.Path("a32.bmp")));
    QCOMPARE(run.Rows(), QStringList({"b30.bmp and b20.bmp"}));
    QCOMPARE(run.fixture().app().sets.rows.Texts().size(), std::size_t{1});
    QCOMPARE(Groups(run), QStringList({"b30.bmp b20.bmp"}));
    // The counts follow, as after Delete.
    QCOMPARE(run.Text("BalloonText"), QString("1 duplicates found"));
    QCOMPARE(run.Text("RowIndicator"), QString("row 1 of 1"));
    QCOMPARE(run.Text("Label17"), run.Path("b30.bmp"));

    QTest::mouseClick(run.fixture().Find<QPushButton>("UndoButton"), Qt::LeftButton);
    QVERIFY(Exists(run.Path("a40.bmp")));
    QVERIFY(Exists(run.Path("a32.bmp")));
    run.fixture().Find<QMessageBox>("UndoOutcome")->close();
  }

  // Keep best at once after a Delete, before the groups were folded anew: it acts on the groups
  // as the list now has them, not by the numbers they had before. The first group goes by hand,
  // the second is selected (its number falls from 1 to 0).
  void KeepBestRightAfterADeleteActsOnTheGroupsAsTheyAre() {
    test::PairRun run;
    ShowGroups(run, true);
    const bool a_first = Tree(run).topLevelItem(0)->child(0)->text(GroupView::kName) == "a48.bmp";
    GroupLedBy(run, a_first ? "b30.bmp" : "a48.bmp")->setSelected(true);
    const QStringList by_hand = a_first ? QStringList{"a48.bmp and a40.bmp", "a48.bmp and a32.bmp"}
                                        : QStringList{"b30.bmp and b20.bmp"};
    for (const QString& row : by_hand) {
      run.fixture().form().results_page().GoToRow(run.RowOf(row));
      QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn6"), Qt::LeftButton);
    }
    run.fixture().services().confirm_answers = {true};
    QTest::mouseClick(run.fixture().Find<QPushButton>("KeepBestButton"), Qt::LeftButton);
    for (const char* kept : {"a48.bmp", "b30.bmp"}) QVERIFY2(Exists(run.Path(kept)), kept);
    for (const char* gone : {"a40.bmp", "a32.bmp", "b20.bmp"})
      QVERIFY2(!Exists(run.Path(gone)), gone);
    QVERIFY(run.Rows().isEmpty());
    QCOMPARE(Tree(run).topLevelItemCount(), 0);
  }

  // After a Delete the groups it did not touch keep their rows in the tree (renumbered when a
  // group above them went); only the changed group is built anew.
  void ADeleteRebuildsOnlyTheGroupItChanged() {
    test::PairRun run;
    ShowGroups(run, true);
    QTreeWidgetItem* b_group = GroupLedBy(run, "b30.bmp");
    const QString b_title = b_group->text(GroupView::kName);
    // A mark only the same item carries (a new one would not).
    constexpr int kMark = Qt::UserRole + 99;
    b_group->setData(0, kMark, QStringLiteral("kept"));
    for (const char* row : {"a48.bmp and a32.bmp", "a48.bmp and a40.bmp"}) {
      run.fixture().form().results_page().GoToRow(run.RowOf(row));
      QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn6"), Qt::LeftButton);
      Tree(run).Rebuild();  // as the page does once the list's changes pause
      QCOMPARE(GroupLedBy(run, "b30.bmp")->data(0, kMark).toString(), QString("kept"));
    }
    QCOMPARE(Groups(run), QStringList({"b30.bmp b20.bmp"}));
    // Renumbered when the group above it went; the rest of its title as it was.
    const QString title = b_group->text(GroupView::kName);
    QVERIFY2(title.startsWith("Group 1: "), qPrintable(title));
    QCOMPARE(title.mid(title.indexOf(':')), b_title.mid(b_title.indexOf(':')));
  }

  void ProtectedFilesAreMarkedAndKept() {
    test::PairRun run;
    run.fixture().app().protected_folders.Add(run.pics().chopped(1).toStdString(), false);
    ShowGroups(run, true);
    QTreeWidgetItem* a = GroupLedBy(run, "a48.bmp");
    QCOMPARE(a->child(0)->text(GroupView::kMarks), QString("best, kept, protected folder"));
    QCOMPARE(a->child(2)->text(GroupView::kMarks), QString("kept, protected folder"));
    Tree(run).selectAll();
    run.fixture().services().confirm_answers = {true};
    QTest::mouseClick(run.fixture().Find<QPushButton>("KeepBestButton"), Qt::LeftButton);
    QCOMPARE(run.Rows().size(), 4);
    for (const char* name : {"a48.bmp", "a40.bmp", "a32.bmp", "b30.bmp", "b20.bmp"}) {
      QVERIFY2(Exists(run.Path(name)), name);
    }
    QCOMPARE(Groups(run).size(), 2);
  }

  // The kind of folder each file came from, beside its name and in the compare window; a
  // results file names no folder list.
  void LabelsNameTheFolderKind() {
    test::PairRun run;
    run.ClickRow(0);
    QCOMPARE(run.Text("FolderKind1"), QString("new"));
    QCOMPARE(run.Text("FolderKind2"), QString("new"));
    QCOMPARE(run.fixture().Find<QLabel>("FolderKind1")->toolTip(), QString("From a new folder"));

    run.fixture().app().protected_folders.Add(run.pics().chopped(1).toStdString(), false);
    run.ClickRow(1);
    QCOMPARE(run.Text("FolderKind1"), QString("protected"));
    run.fixture().app().protected_folders.Clear();

    QTest::keyClick(&run.list(), Qt::Key_Return);
    CompareWindow* compare = run.fixture().form().compare_window();
    QVERIFY(compare);
    QCOMPARE(compare->findChild<QLabel*>("CompareKind1")->text(), QString("from a new folder"));
    compare->close();

    const QString saved = run.fixture().home() + "all.RSL";
    run.fixture().services().save_answers = {saved};
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn7"), Qt::LeftButton);
    run.fixture().services().open_answers = {saved};
    QTest::mouseClick(run.fixture().Find<QPushButton>("BitBtn8"), Qt::LeftButton);
    run.ClickRow(0);
    QCOMPARE(run.Text("FolderKind1"), QString());
  }
};

int RunGroupViewTest(int argc, char** argv) {
  GroupViewTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "group_view_test.moc"
