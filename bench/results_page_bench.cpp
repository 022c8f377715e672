// The Results page with a large result list, timed in the real window (offscreen): how long the
// list takes to show, the longest a move through the rows or a Delete holds the window, how
// long the group view takes to build, and how many files a second Auto Delete and Keep best
// remove. Not a Google Benchmark: each figure is one scenario on one generated home.
//
//   results_page_bench [--pairs N] [--seconds S] [--seed K] [--only view|auto|keep|limit]
//                      [--erase 1]
//   results_page_bench --chain FILES --pairs N [--seconds S] [--write FILE.RSL] [--shot PNG]
//   results_page_bench --load FILE.RSL [--seconds 0]
//
// --chain: one chained group, file i paired with the files after it up to N pairs in all (as
// 20,000 small mosaics matched tolerantly chain into one group): the group view, the Keep best
// question on the whole chain and Keep best itself; --write saves the list as a results file,
// --shot saves a picture of the question over the window (run on a display). --load: the
// window with a results file loaded, the time until the list is painted and the peak memory,
// then moves through its rows (not with --seconds 0).
//
// The pictures are files of mixed sizes (most a few KB, one in fifty about 1 MB) in groups of
// 2 to 40 similar files whose pairs are spread over the list, as a scan's aspect order spreads
// them; every pair names its better file first. A bulk removal that would run past S seconds
// is stopped there, and its rate is taken over the files it removed. The files go to the garbage
// folder, or with --erase 1 are erased. The home lies in TMPDIR: a folder on a real disk shows
// what the journal's flushes cost, which a memory file system hides.
//
// limit: the Maximum difference slider over N pairs kept as a run keeps them (each with a
// difference 0..30, so the slider at 30 lists all N): the longest and mean time from a move of
// the slider to the list painted anew, the first move (which reads the listed files' content
// digests) apart.

#include <sys/resource.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "app/application.h"
#include "app/operations.h"
#include "results/result_list.h"
#include "results/result_rows_view.h"
#include "tests/window/window_fixture.h"
#include "window/group_view.h"
#include "window/limit_slider.h"
#include "window/results_page.h"

namespace duovex {
namespace {

struct Options {
  int pairs = 100000;
  int seconds = 20;
  unsigned seed = 7;
  std::string only;
  int chain = 0;
  std::string write;
  std::string shot;
  std::string load;
  bool erase = false;
};

// Files and pairs of the scenario, written under the fixture's home.
void MakeResults(test::WindowFixture& fixture, const Options& options) {
  std::mt19937 random(options.seed);
  WorkingSets& sets = fixture.app().sets;
  sets.Clear();
  const QString pics = fixture.MakeFolder(QStringLiteral("pics"));
  std::vector<PairEntry> pairs;
  int group = 0;
  const std::string small(3000, 's');
  const std::string large(1 << 20, 'L');
  while (static_cast<int>(pairs.size()) < options.pairs) {
    // Most groups small, a few large: 2..6 files, one in ten up to 40.
    const int size = random() % 10 == 0 ? 10 + static_cast<int>(random() % 31)
                                        : 2 + static_cast<int>(random() % 5);
    const auto first = static_cast<std::int32_t>(sets.files.size());
    for (int k = 0; k < size; ++k) {
      const std::string path = pics.toStdString() + "g" + std::to_string(group) + "_" +
                               std::to_string(k) + (k % 3 == 0 ? ".jpg" : ".bmp");
      const std::string& bytes = random() % 50 == 0 ? large : small;
      FILE* out = std::fopen(path.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size() - random() % 1000, out);
      std::fclose(out);
      WorkingFile file{.path = path};
      file.SetTag(kTagNew);
      file.SetRating(static_cast<float>(1000 - k));  // the first of a group is its best
      sets.files.push_back(file);
      auto record = std::make_shared<CompactRecord>();
      record->Width = 640 - k;
      record->Height = 480;
      record->FileSize = static_cast<std::int32_t>(bytes.size());
      for (int c = 0; c < kCellCount; ++c) record->Cells[c] = (c * 7 + k) % 256;
      sets.fingerprints.push_back(std::move(record));
    }
    for (int a = 0; a < size; ++a) {
      for (int b = a + 1; b < size; ++b) pairs.push_back({first + a, first + b});
    }
    ++group;
  }
  pairs.resize(static_cast<std::size_t>(options.pairs));
  std::shuffle(pairs.begin(), pairs.end(), random);
  sets.pairs = pairs;
  for (const PairEntry& pair : sets.pairs) AddResultRow(sets, ResultLine(sets, pair));
  std::printf("  %zu files in %d groups, %zu pairs\n", sets.files.size(), group, sets.pairs.size());
}

// One chained group of `files` files: file i paired with i+1, i+2, ... so that the pairs come
// to `pairs`; ratings at random, every pair's better file first.
void MakeChain(test::WindowFixture& fixture, const Options& options) {
  std::mt19937 random(options.seed);
  WorkingSets& sets = fixture.app().sets;
  sets.Clear();
  const std::string pics = fixture.MakeFolder(QStringLiteral("mosaics")).toStdString() + "/";
  const std::string bytes(2000, 'm');
  for (int i = 0; i < options.chain; ++i) {
    const std::string path = pics + "mosaic" + std::to_string(i) + ".bmp";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    WorkingFile file{.path = path};
    file.SetTag(kTagNew);
    file.SetRating(static_cast<float>(random() % 100000));
    sets.files.push_back(file);
    auto record = std::make_shared<CompactRecord>();
    record->Width = 64;
    record->Height = 64;
    record->FileSize = 2000;
    for (int c = 0; c < kCellCount; ++c) record->Cells[c] = (c + i / 50) % 256;
    sets.fingerprints.push_back(std::move(record));
  }
  const int reach = std::max(1, options.pairs / std::max(1, options.chain));
  for (int i = 0; i < options.chain && static_cast<int>(sets.pairs.size()) < options.pairs; ++i) {
    for (int d = 1; d <= reach + 1 && i + d < options.chain; ++d) {
      if (static_cast<int>(sets.pairs.size()) >= options.pairs) break;
      const std::int32_t a = i;
      const std::int32_t b = i + d;
      const bool a_better = sets.files[a].Rating() >= sets.files[b].Rating();
      sets.pairs.push_back(a_better ? PairEntry{a, b} : PairEntry{b, a});
    }
  }
  for (const PairEntry& pair : sets.pairs) AddResultRow(sets, ResultLine(sets, pair));
  std::printf("  %zu files in one chain, %zu pairs\n", sets.files.size(), sets.pairs.size());
}

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

double Ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

void Settle() {
  for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
}

// The list shown: from the engine's report to the first paint.
void TimeShowing(test::WindowFixture& fixture) {
  QElapsedTimer timer;
  timer.start();
  fixture.events().RowsChanged(fixture.app().sets.rows, RowsChange::kReset, -1);
  auto* list = fixture.form().findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
  list->viewport()->repaint();
  Settle();
  std::printf("  list shown: %.1f ms\n", Ms(timer));
}

// Moves through the rows as the arrow keys and a click on the group view do; the longest one.
void TimeMoving(test::WindowFixture& fixture, std::mt19937& random) {
  ResultsPage& page = fixture.form().results_page();
  const int rows = fixture.app().sets.rows.Count();
  double longest = 0;
  double total = 0;
  constexpr int kMoves = 200;
  for (int k = 0; k < kMoves; ++k) {
    const int row = k % 2 == 0 ? static_cast<int>(random() % rows) : std::min(rows - 1, k);
    QElapsedTimer timer;
    timer.start();
    page.GoToRow(row);
    Settle();
    longest = std::max(longest, Ms(timer));
    total += Ms(timer);
  }
  std::printf("  move to a row: longest %.1f ms, mean %.2f ms (%d moves)\n", longest,
              total / kMoves, kMoves);
}

// The slider moved to limits at random; each move lists the pairs within it anew.
void TimeLimit(test::WindowFixture& fixture, std::mt19937& random) {
  Application& app = fixture.app();
  constexpr std::int32_t kBound = 30;
  app.live_limit.bound = kBound;
  app.live_limit.searched = true;  // the candidates below stand for the search
  app.live_limit.candidates.clear();
  for (const PairEntry& pair : app.sets.pairs) {
    app.live_limit.candidates.push_back(
        {.pair = pair, .difference = static_cast<std::int64_t>(random() % (kBound + 1))});
  }
  app.settings.Difference = kBound;
  ResultsPage& page = fixture.form().results_page();
  page.limit_slider().Refresh();
  QSlider* slider = page.limit_slider().slider();
  auto* list = fixture.form().findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
  const auto move = [&](int limit) {
    QElapsedTimer timer;
    timer.start();
    slider->setValue(limit);
    list->viewport()->repaint();
    Settle();
    return Ms(timer);
  };
  std::printf("  first move (to 29, digests read): %.1f ms, %d rows\n", move(29),
              app.sets.rows.Count());
  double longest = 0;
  double total = 0;
  constexpr int kMoves = 40;
  for (int k = 0; k < kMoves; ++k) {
    int limit = static_cast<int>(random() % (kBound + 1));
    if (limit == slider->value()) limit = (limit + 1) % (kBound + 1);
    const double ms = move(limit);
    longest = std::max(longest, ms);
    total += ms;
  }
  std::printf("  slider moved: longest %.1f ms, mean %.1f ms (%d moves, %d rows at the end)\n",
              longest, total / kMoves, kMoves, app.sets.rows.Count());
  const double all = move(kBound);
  std::printf("  slider to %d: %.1f ms, %d rows\n", kBound, all, app.sets.rows.Count());
}

void TimeDeleting(test::WindowFixture& fixture, std::mt19937& random) {
  ResultsPage& page = fixture.form().results_page();
  double longest = 0;
  double total = 0;
  int unseen = 0;  // Deletes after which the selected row is out of view
  auto* list = fixture.form().findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
  constexpr int kDeletes = 20;
  for (int k = 0; k < kDeletes; ++k) {
    page.GoToRow(static_cast<int>(random() % fixture.app().sets.rows.Count()));
    Settle();
    QElapsedTimer timer;
    timer.start();
    page.BitBtn6Click();
    Settle();
    longest = std::max(longest, Ms(timer));
    total += Ms(timer);
    const QModelIndex current = list->currentIndex();
    const QRect shown = list->visualRect(current);
    if (current.isValid() && (shown.top() < 0 || shown.bottom() > list->viewport()->height())) {
      ++unseen;
    }
  }
  std::printf("  Delete: longest %.1f ms, mean %.1f ms (%d files), %d left the next row unseen\n",
              longest, total / kDeletes, kDeletes, unseen);
}

// Runs a bulk removal, stopped after `seconds` when it is not done by then.
void TimeRemoval(test::WindowFixture& fixture, const char* name, int seconds,
                 const std::function<void()>& run) {
  fixture.services().confirm_answers = {true};
  const int rows_before = fixture.app().sets.rows.Count();
  QTimer stop;
  stop.setSingleShot(true);
  QObject::connect(&stop, &QTimer::timeout, [&] { fixture.app().status.RequestCancel(); });
  // The longest the window went without processing its events.
  QElapsedTimer since;
  double longest_gap = 0;
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest_gap = std::max(longest_gap, Ms(since));
    since.restart();
  });
  QElapsedTimer timer;
  timer.start();
  since.start();
  stop.start(seconds * 1000);
  tick.start();
  run();
  tick.stop();
  const double ms = Ms(timer);
  int moved = 0;
  for (const WorkingFile& file : fixture.app().sets.files) {
    if (::access(file.path.c_str(), F_OK) != 0) ++moved;
  }
  std::printf(
      "  %s: %d files in %.2f s = %.0f files/s%s; rows %d -> %d; longest time without "
      "events %.0f ms\n",
      name, moved, ms / 1000, moved / (ms / 1000), stop.isActive() ? "" : " (stopped)", rows_before,
      fixture.app().sets.rows.Count(), longest_gap);
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int k = 1; k + 1 < argc; k += 2) {
    if (!std::strcmp(argv[k], "--pairs")) options.pairs = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--seconds")) options.seconds = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--seed"))
      options.seed = static_cast<unsigned>(std::atoi(argv[k + 1]));
    if (!std::strcmp(argv[k], "--only")) options.only = argv[k + 1];
    if (!std::strcmp(argv[k], "--chain")) options.chain = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--write")) options.write = argv[k + 1];
    if (!std::strcmp(argv[k], "--shot")) options.shot = argv[k + 1];
    if (!std::strcmp(argv[k], "--load")) options.load = argv[k + 1];
    if (!std::strcmp(argv[k], "--erase")) options.erase = std::atoi(argv[k + 1]) != 0;
  }
  return options;
}

}  // namespace
}  // namespace duovex

int main(int argc, char** argv) {
  using namespace duovex;
  const Options options = Parse(argc, argv);
  if (options.shot.empty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  if (!options.load.empty()) {
    test::WindowFixture fixture;
    fixture.form().show();
    QElapsedTimer timer;
    timer.start();
    LoadResultsList(fixture.app(), options.load);
    auto* list = fixture.form().findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
    list->viewport()->repaint();
    Settle();
    std::printf("load: %d rows shown in %.2f s, peak %ld MB\n", fixture.app().sets.rows.Count(),
                Ms(timer) / 1000, PeakMegabytes());
    if (options.seconds > 0 && fixture.app().sets.rows.Count() > 0) {
      std::mt19937 random(options.seed);
      TimeMoving(fixture, random);
    }
    return 0;
  }
  if (options.chain > 0) {
    std::printf("chain\n");
    test::WindowFixture fixture;
    fixture.form().show();
    fixture.form().pages().setCurrentIndex(kResultsPage);
    MakeChain(fixture, options);
    if (!options.write.empty()) SaveResultsList(fixture.app(), options.write);
    TimeShowing(fixture);
    ResultsPage& page = fixture.form().results_page();
    {
      std::mt19937 random(options.seed);
      TimeDeleting(fixture, random);
    }
    QElapsedTimer timer;
    timer.start();
    page.SetGroupView(true);
    Settle();
    std::printf("  group view built: %.0f ms, %d groups\n", Ms(timer),
                page.group_view().GroupCount());
    page.group_view().selectAll();
    fixture.services().confirm_answers = {false};
    timer.restart();
    page.KeepBestClick();
    std::printf("  Keep best question on every group: %.0f ms\n", Ms(timer));
    const QString question = fixture.services().confirmations.value(0);
    std::printf("  \"%s\"\n", qPrintable(question));
    if (!options.shot.empty()) {
      auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Confirm"), question,
                                  QMessageBox::Yes | QMessageBox::No, &fixture.form());
      box->setDefaultButton(QMessageBox::No);
      box->show();
      for (int k = 0; k < 20; ++k) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
      }
      const std::string command = "import -window root '" + options.shot + "'";
      if (std::system(command.c_str()) != 0) std::printf("  no picture taken\n");
      box->close();
    }
    TimeRemoval(fixture, "Keep best on the chain", options.seconds, [&] { page.KeepBestClick(); });
    std::printf("  peak %ld MB\n", PeakMegabytes());
    return 0;
  }
  std::mt19937 random(options.seed);
  const auto fresh = [&](const char* title) {
    std::printf("%s\n", title);
    auto fixture = std::make_unique<test::WindowFixture>();
    fixture->form().show();
    fixture->form().pages().setCurrentIndex(kResultsPage);
    MakeResults(*fixture, options);
    if (options.erase) fixture->app().settings.AllowGarbage = false;
    TimeShowing(*fixture);
    return fixture;
  };
  if (options.only.empty() || options.only == "view") {
    auto fixture = fresh("view");
    TimeMoving(*fixture, random);
    TimeDeleting(*fixture, random);
    QElapsedTimer timer;
    timer.start();
    fixture->form().results_page().SetGroupView(true);
    Settle();
    std::printf("  group view built: %.0f ms, %d groups\n", Ms(timer),
                fixture->form().results_page().group_view().GroupCount());
    // A Delete with the group view shown, and the regroup that follows it once the list's
    // changes pause.
    double longest = 0;
    double longest_regroup = 0;
    for (int k = 0; k < 10; ++k) {
      ResultsPage& page = fixture->form().results_page();
      page.GoToRow(static_cast<int>(random() % fixture->app().sets.rows.Count()));
      Settle();
      QElapsedTimer each;
      each.start();
      page.BitBtn6Click();
      Settle();
      longest = std::max(longest, Ms(each));
      each.restart();
      page.group_view().Rebuild();
      Settle();
      longest_regroup = std::max(longest_regroup, Ms(each));
    }
    std::printf("  Delete in the group view: longest %.1f ms, then its regroup longest %.0f ms\n",
                longest, longest_regroup);
  }
  if (options.only.empty() || options.only == "limit") {
    auto fixture = fresh("limit");
    TimeLimit(*fixture, random);
  }
  if (options.only.empty() || options.only == "auto") {
    auto fixture = fresh("auto delete");
    TimeRemoval(*fixture, "Auto Delete", options.seconds,
                [&] { fixture->form().results_page().BitBtn11Click(); });
  }
  if (options.only.empty() || options.only == "keep") {
    auto fixture = fresh("keep best");
    ResultsPage& page = fixture->form().results_page();
    page.SetGroupView(true);
    Settle();
    page.group_view().selectAll();
    TimeRemoval(*fixture, "Keep best", options.seconds, [&] { page.KeepBestClick(); });
  }
  return 0;
}
