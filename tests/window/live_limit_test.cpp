// The Results page's verdicts and live limit on a generated tree: the slider lists, pair for
// pair and in order, what a new run at that Maximum Difference lists, and writes the setting as
// the Options page does; the choice of verdicts holds pairs out of the list and out of Auto
// Delete, and brings them back in their places.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app/application.h"
#include "results/listed_verdicts.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/fixtures/raw_fixtures.h"
#include "tests/window/window_fixture.h"
#include "ui/list_box.h"
#include "ui/result_list_model.h"
#include "ui/spin_edit.h"
#include "window/compare_window.h"
#include "window/group_view.h"
#include "window/limit_slider.h"
#include "window/main_window.h"
#include "window/process_page.h"
#include "window/results_page.h"
#include "window/verdict_filter.h"

namespace duovex {
namespace {

// One gradient, brighter by `Lift` in every channel: the copies lie at differences that
// spread over the slider's range.
template <int W, int H, unsigned Lift>
unsigned Lifted(int x, int y) {
  return unsigned(x * 150 / W + Lift) << 16 | unsigned(y * 150 / H + Lift) << 8 | (0x40 + Lift);
}

struct Tree {
  test::WindowFixture fixture;

  explicit Tree(const QString& extra_ini = {})
      : fixture({.options_ini = "[Duovex]\r\n" + extra_ini +
                                "[New Folders]\r\nCount=1\r\nDir1=%HOME%pics\r\nChecked1=1\r\n"}) {
    const QByteArray base = test::MakeBmp(40, 30, Lifted<40, 30, 0>);
    fixture.WriteFile("pics/base.bmp", base);
    fixture.WriteFile("pics/copy.bmp", base);  // the same bytes: identical
    fixture.WriteFile("pics/big.bmp", test::MakeBmp(48, 36, Lifted<48, 36, 0>));
    fixture.WriteFile("pics/lift3.bmp", test::MakeBmp(40, 30, Lifted<40, 30, 3>));
    fixture.WriteFile("pics/lift7.bmp", test::MakeBmp(40, 30, Lifted<40, 30, 7>));
    fixture.WriteFile("pics/lift12.bmp", test::MakeBmp(40, 30, Lifted<40, 30, 12>));
    fixture.WriteFile("pics/lift18.bmp", test::MakeBmp(44, 33, Lifted<44, 33, 18>));
    fixture.WriteFile("pics/lift25.bmp", test::MakeBmp(40, 30, Lifted<40, 30, 25>));
    fixture.WriteFile("pics/lift40.bmp", test::MakeBmp(40, 30, Lifted<40, 30, 40>));
    fixture.form().show();
    Run();
  }
  void Run() { fixture.form().process_page().BitBtn9Click(); }
  ResultsPage& page() { return fixture.form().results_page(); }
  ListBox& list() { return *fixture.Find<ListBox>("ListBox1"); }
  QSlider& slider() { return *fixture.Find<QSlider>("LimitSliderBar"); }

  // Each row with its tag, as the view draws them.
  QStringList Rows() {
    QStringList rows;
    for (int i = 0; i < list().count(); ++i) {
      const QModelIndex index = list().model()->index(i, 0);
      rows << index.data().toString() + " | " +
                  index.data(ResultListModel::kFirstExtraRole).toString();
    }
    return rows;
  }
  std::vector<PairEntry> Pairs() { return fixture.app().sets.pairs; }
};

}  // namespace

class LiveLimitTest : public QObject {
  Q_OBJECT

 private slots:
  // At every limit the slider reaches, its list is the list a new run at that limit makes:
  // the same pairs, the same order, the same tags; and Difference is written as the Options
  // page writes it.
  void TheSliderListsWhatARunAtThatLimitLists() {
    Tree tree;
    QVERIFY(tree.slider().isEnabled());
    QCOMPARE(tree.slider().maximum(), 30);
    QCOMPARE(tree.slider().value(), 13);
    auto* field = tree.fixture.Find<SpinEdit>("SpinEdit5");
    QVERIFY(field);
    int sizes_seen = 0;
    int last_size = -1;
    for (const int limit : {0, 2, 5, 9, 13, 17, 22, 26, 30, 4}) {
      tree.slider().setValue(limit);
      QCOMPARE(tree.fixture.app().settings.Difference, limit);
      QCOMPARE(field->value(), limit);
      const QStringList moved = tree.Rows();
      const std::vector<PairEntry> moved_pairs = tree.Pairs();
      tree.Run();
      QCOMPARE(tree.Rows(), moved);
      QVERIFY2(tree.Pairs() == moved_pairs, qPrintable(QString("limit %1").arg(limit)));
      if (static_cast<int>(moved.size()) != last_size) ++sizes_seen;
      last_size = static_cast<int>(moved.size());
    }
    // The tree spreads its pairs: the lists at these limits are not all one list.
    QVERIFY(sizes_seen >= 4);
    QCOMPARE(tree.fixture.SavedSetting("Difference").isEmpty(), false);
  }

  // A removal holds: a file removed is in no pair at any limit, as a new run would not find it.
  // The pairs are those of a new run; their order is the first run's (the aspect sort is not
  // stable, so a new run over fewer files may order pictures of equal proportions otherwise).
  void AFileRemovedStaysOutAtEveryLimit() {
    Tree tree;
    tree.slider().setValue(30);
    const int row =
        tree.Rows().indexOf(QRegularExpression("^big.bmp and lift3.bmp.*|^lift3.bmp.*"));
    QVERIFY(row >= 0);
    tree.list().ShowRow(row);
    tree.page().ShowPairOfRow(row);
    const std::string gone = tree.fixture.app().sets.FileOfRow(row, 2)->path;
    QTest::mouseClick(tree.fixture.Find<QPushButton>("BitBtn6"), Qt::LeftButton);
    for (const int limit : {5, 30}) {
      tree.slider().setValue(limit);
      for (const PairEntry& pair : tree.Pairs()) {
        QVERIFY(tree.fixture.app().sets.files[pair.first].path != gone);
        QVERIFY(tree.fixture.app().sets.files[pair.second].path != gone);
      }
    }
    QStringList moved = tree.Rows();
    tree.Run();
    QStringList fresh = tree.Rows();
    QVERIFY(moved.size() >= 5);
    moved.sort();
    fresh.sort();
    QCOMPARE(fresh, moved);
  }

  // A decision holds at every limit, as a new run honours it.
  void ADecisionHoldsAtEveryLimit() {
    Tree tree;
    const int row = tree.Rows().indexOf(QRegularExpression("^big.bmp and .*"));
    QVERIFY(row >= 0);
    const QString decided = tree.Rows()[row];
    tree.list().ShowRow(row);
    tree.page().ShowPairOfRow(row);
    QTest::mouseClick(tree.fixture.Find<QPushButton>("NotDuplicateButton"), Qt::LeftButton);
    QVERIFY(!tree.Rows().contains(decided));
    for (const int limit : {30, 3, 20}) {
      tree.slider().setValue(limit);
      QVERIFY(!tree.Rows().contains(decided));
      const QStringList moved = tree.Rows();
      tree.Run();
      QCOMPARE(tree.Rows(), moved);
    }
  }

  // Without candidates the slider cannot list a run's pairs: after a results file is loaded
  // and with tolerant matching it is disabled, and its hint says why.
  void WithoutCandidatesTheSliderIsDisabledAndSaysWhy() {
    {
      Tree tree("TolerantMatching=1\r\n");
      QVERIFY(!tree.slider().isEnabled());
      QVERIFY(tree.slider().toolTip().contains("tolerant"));
    }
    Tree tree;
    const QString saved = tree.fixture.home() + "all.RSL";
    tree.fixture.services().save_answers = {saved};
    QTest::mouseClick(tree.fixture.Find<QPushButton>("BitBtn7"), Qt::LeftButton);
    tree.fixture.services().open_answers = {saved};
    QTest::mouseClick(tree.fixture.Find<QPushButton>("BitBtn8"), Qt::LeftButton);
    QVERIFY(tree.list().count() > 0);
    QVERIFY(!tree.slider().isEnabled());
    QVERIFY(tree.slider().toolTip().contains("results file"));
  }

  // The counts name the verdicts of the list; a verdict not chosen leaves the list and Auto
  // Delete with it, and comes back in its place once chosen again.
  void TheChoiceOfVerdictsHoldsPairsOutOfTheListAndOfAutoDelete() {
    Tree tree;
    const QStringList all = tree.Rows();
    QVERIFY(all.filter(" | identical").size() == 1);
    QVERIFY(all.filter(" | similar ").size() >= 2);
    const QString counts = tree.fixture.Find<QLabel>("VerdictCounts")->text();
    QVERIFY2(counts.startsWith(QString("%1 pairs: 1 identical file").arg(all.size())),
             qPrintable(counts));
    QVERIFY(counts.contains(" similar"));

    auto* similar = tree.fixture.Find<QAction>("ShowSimilar");
    QVERIFY(similar);
    similar->trigger();
    QCOMPARE(tree.fixture.Find<QToolButton>("VerdictChoice")->text(),
             QString("Show: 5 of 6 verdicts"));
    QCOMPARE(tree.Rows(), all.filter(" | identical"));
    similar->trigger();
    QCOMPARE(tree.Rows(), all);

    similar->trigger();
    tree.fixture.services().confirm_answers = {true};
    QTest::mouseClick(tree.fixture.Find<QPushButton>("BitBtn11"), Qt::LeftButton);
    // Only the identical pair's second file went; the similar pairs of the files that are left
    // come back.
    QVERIFY(tree.Rows().isEmpty());
    similar->trigger();
    const QStringList after = tree.Rows();
    QVERIFY(!after.isEmpty());
    QVERIFY(after.filter(" | identical").isEmpty());
    int gone = 0;
    for (const char* name : {"base.bmp", "copy.bmp"}) {
      gone += QFile::exists(tree.fixture.home() + "pics/" + name) ? 0 : 1;
    }
    QCOMPARE(gone, 1);
    for (const char* name : {"big.bmp", "lift3.bmp", "lift7.bmp", "lift12.bmp"}) {
      QVERIFY(QFile::exists(tree.fixture.home() + "pics/" + name));
    }
  }

  // In the group view each file but the best says what it is against the group's best file.
  void TheGroupViewNamesEachFilesVerdictAgainstItsBest() {
    Tree tree;
    tree.page().SetGroupView(true);
    GroupView& groups = tree.page().group_view();
    QStringList verdicts;
    for (int g = 0; g < groups.topLevelItemCount(); ++g) {
      const QTreeWidgetItem* group = groups.topLevelItem(g);
      QCOMPARE(group->child(0)->text(GroupView::kVerdict), QString());  // the best file
      for (int f = 1; f < group->childCount(); ++f) {
        verdicts << group->child(f)->text(GroupView::kVerdict);
      }
    }
    // Every file joins its group through its pair with the best one (big.bmp here, which the
    // byte copies are similar to).
    QVERIFY(verdicts.size() >= 3);
    QCOMPARE(verdicts.filter(QRegularExpression("^similar \\d+/13$")), verdicts);
  }

  // The better file in words under the panels, beside the rating's figure in its hint.
  void TheBetterFileIsSaidInWordsUnderThePanels() {
    Tree tree;
    const int row = tree.Rows().indexOf(QRegularExpression("^big.bmp and .*"));
    QVERIFY(row >= 0);
    tree.list().ShowRow(row);
    tree.page().ShowPairOfRow(row);
    const QString rule = tree.fixture.Find<QLabel>("BetterFileRule")->text();
    QVERIFY2(rule.startsWith("Best File: larger picture"), qPrintable(rule));
    // And in the compare window, under the two sides.
    QTest::keyClick(&tree.list(), Qt::Key_Return);
    CompareWindow* compare = tree.fixture.form().compare_window();
    QVERIFY(compare);
    QCOMPARE(compare->findChild<QLabel*>("CompareBetterFile")->text(),
             "Best File (left): " + rule.mid(QString("Best File: ").size()));
    compare->close();
  }

  // A RAW and its camera JPEG, renamed and moved: one shot by their camera and capture time
  // in the run's list and in every list the slider makes, so auto delete keeps both at any limit.
  void ARawAndItsMovedJpegStayOneShotAtEveryLimit() {
    test::WindowFixture fixture(
        {.options_ini = "[Duovex]\r\nRawFormats=1\r\n[New Folders]\r\nCount=2\r\n"
                        "Dir1=%HOME%card\r\nChecked1=1\r\nDir2=%HOME%album\r\nChecked2=1\r\n"});
    Bitmap shot(1200, 800);
    for (int y = 0; y < shot.Height(); ++y) {
      for (int x = 0; x < shot.Width(); ++x) {
        std::uint8_t* pixel = shot.Pixel(x, y);
        pixel[0] = static_cast<std::uint8_t>(x * 200 / shot.Width());
        pixel[1] = static_cast<std::uint8_t>(y * 200 / shot.Height());
        pixel[2] = static_cast<std::uint8_t>((x + y) % 97);
      }
    }
    const test::CameraStamp stamp = {
        .make = "NIKON CORPORATION", .model = "NIKON D850", .date_time = "2024:06:01 10:20:30"};
    const std::string dng = test::MakeDng({.picture = shot,
                                           .preview = test::EncodeJpeg(shot, {.quality = 95}),
                                           .preview_width = shot.Width(),
                                           .preview_height = shot.Height(),
                                           .make = stamp.make,
                                           .model = stamp.model,
                                           .date_time = stamp.date_time});
    const std::string jpeg = test::WithExif(test::EncodeJpeg(shot, {.quality = 90}), stamp);
    fixture.WriteFile("card/DSC_0042.dng", QByteArray(dng.data(), static_cast<int>(dng.size())));
    fixture.WriteFile("album/beach.jpg", QByteArray(jpeg.data(), static_cast<int>(jpeg.size())));
    fixture.form().process_page().BitBtn9Click();
    const auto marked = [&] {
      const std::vector<PairEntry>& pairs = fixture.app().sets.pairs;
      return pairs.size() == 1 && pairs.front().camera_shot == 1;
    };
    QVERIFY(marked());
    auto* slider = fixture.Find<QSlider>("LimitSliderBar");
    QVERIFY(slider && slider->isEnabled());
    for (const int limit : {slider->maximum(), 13, slider->maximum()}) {
      slider->setValue(limit);
      QVERIFY2(marked(), qPrintable(QString("limit %1").arg(limit)));
    }
  }
};

int RunLiveLimitTest(int argc, char** argv) {
  LiveLimitTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace duovex

#include "live_limit_test.moc"
