// The Results page with a large result list, timed in the real window (offscreen): how long the
// list takes to show, the longest a move through the rows or a Delete holds the window, how
// long the group view takes to build, and how many files a second Auto Delete and Keep best
// remove. Not a Google Benchmark: each figure is one scenario on one generated home.
//
//   results_page_bench [--pairs N] [--seconds S] [--seed K] [--only view|auto|keep]
//
// The pictures are files of mixed sizes (most a few KB, one in fifty about 1 MB) in groups of
// 2 to 40 similar files whose pairs are spread over the list, as a scan's aspect order spreads
// them; every pair names its better file first. A bulk removal that would run past S seconds
// is stopped there, and its rate is taken over the files it removed.

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <cstring>
#include <random>
#include <string>

#include "app/application.h"
#include "results/result_list.h"
#include "results/result_rows_view.h"
#include "tests/window/window_fixture.h"
#include "window/group_view.h"
#include "window/results_page.h"

namespace duovex {
namespace {

struct Options {
  int pairs = 100000;
  int seconds = 20;
  unsigned seed = 7;
  std::string only;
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
      auto record = std::make_shared<FingerprintRecord>();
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
  std::printf("  %zu files in %d groups, %zu pairs\n", sets.files.size(), group,
              sets.pairs.size());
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

void TimeDeleting(test::WindowFixture& fixture, std::mt19937& random) {
  ResultsPage& page = fixture.form().results_page();
  double longest = 0;
  double total = 0;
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
  }
  std::printf("  Delete: longest %.1f ms, mean %.1f ms (%d files)\n", longest, total / kDeletes,
              kDeletes);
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
      name, moved, ms / 1000, moved / (ms / 1000), stop.isActive() ? "" : " (stopped)",
      rows_before, fixture.app().sets.rows.Count(), longest_gap);
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int k = 1; k + 1 < argc; k += 2) {
    if (!std::strcmp(argv[k], "--pairs")) options.pairs = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--seconds")) options.seconds = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--seed")) options.seed = static_cast<unsigned>(std::atoi(argv[k + 1]));
    if (!std::strcmp(argv[k], "--only")) options.only = argv[k + 1];
  }
  return options;
}

}  // namespace
}  // namespace duovex

int main(int argc, char** argv) {
  using namespace duovex;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const Options options = Parse(argc, argv);
  std::mt19937 random(options.seed);
  const auto fresh = [&](const char* title) {
    std::printf("%s\n", title);
    auto fixture = std::make_unique<test::WindowFixture>();
    fixture->form().show();
    fixture->form().pages().setCurrentIndex(kResultsPage);
    MakeResults(*fixture, options);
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
