/*
 * Checks the removal preview from the plan it is given to the narrowed plan it returns. ThreeFiles
 * supplies three removals under two kept files. The test finds the list and the summary label by
 * object name, unticks one file as a user would, and then asks for the chosen plan.
 */
#include "ui/removal_preview.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>

namespace duovex {
namespace {

RemovalPlan ThreeFiles() {
  RemovalPlan plan;
  // The two entries that keep file 0 stand apart, with another kept file between them, so the list
  // has to group by kept file and not just by neighbours.
  plan.entries = {
      {.file = 1,
       .kept = 0,
       .path = "/photos/plain/river.jpg",
       .kept_path = "/photos/originals/river.jpg",
       .reason = "kept: preferred folder 1 of 2",
       .size = 2000},
      {.file = 2,
       .kept = 3,
       .path = "/photos/export/harbour.jpg",
       .kept_path = "/photos/originals/harbour.heic",
       .reason = "kept: original format (HEIC over JPEG)",
       .size = 3000},
      {.file = 4,
       .kept = 0,
       .path = "/photos/plain/river small.jpg",
       .kept_path = "/photos/originals/river.jpg",
       .reason = "kept: more pixels (4000 x 3000 over 800 x 600)",
       .size = 500},
  };
  plan.destination = "to the garbage folder /home/me/Garbage";
  return plan;
}

}  // namespace

class RemovalPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void GroupsUnderTheKeptFileAndTicksNarrowThePlan() {
    RemovalPreview preview(QStringLiteral("Remove them?"), ThreeFiles());
    auto* list = preview.findChild<QTreeWidget*>(QStringLiteral("RemovalPreviewList"));
    auto* summary = preview.findChild<QLabel*>(QStringLiteral("RemovalPreviewSummary"));
    QVERIFY(list != nullptr && summary != nullptr);
    // Two kept files, the first with both of its removals below it in plan order.
    QCOMPARE(list->topLevelItemCount(), 2);
    QTreeWidgetItem* river = list->topLevelItem(0);
    QCOMPARE(river->text(0), QStringLiteral("Keeps /photos/originals/river.jpg"));
    QCOMPARE(river->childCount(), 2);
    QCOMPARE(river->child(1)->text(0), QStringLiteral("/photos/plain/river small.jpg"));
    QCOMPARE(river->child(0)->text(1), QStringLiteral("kept: preferred folder 1 of 2"));
    QVERIFY(summary->text().startsWith(QStringLiteral("3 of 3 files ticked")));

    // No event loop runs between this and the checks, so the summary has to follow the tick at
    // once.
    river->child(0)->setCheckState(0, Qt::Unchecked);
    const RemovalPlan chosen = preview.ChosenPlan();
    QCOMPARE(chosen.ChosenCount(), std::size_t{2});
    // An unticked entry stays in the plan with its flag cleared, and the sizes still chosen are
    // 3000 + 500 = 3500.
    QVERIFY(!chosen.entries[0].chosen);
    QCOMPARE(chosen.ChosenSize(), std::int64_t{3500});
    QVERIFY(summary->text().startsWith(QStringLiteral("2 of 3 files ticked")));
  }
};

int RunRemovalPreviewTest(int argc, char** argv) {
  RemovalPreviewTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "removal_preview_test.moc"
