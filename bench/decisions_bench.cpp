// What the person's decisions cost a warm scan: the whole start command (database opened, four
// phases, database closed) over a tree of already fingerprinted pictures, once without a
// decisions file and once with one of M decisions. Half of the run's pairs are decided (their
// files are hashed as a real run would), the other decisions name files elsewhere with sizes
// spread over the tree's sizes, so some of the tree's files are hashed for nothing.
//
// The tree is real-shaped: JPEGs of many sizes, a BMP in fifty, a large JPEG in a thousand, and
// a re-encoded copy of every twenty-fifth picture (the pairs). It is kept in --tree=DIR when
// given (made there once), so the command line can be timed on the same homes afterwards:
// DIR/plain and DIR/decided are executable folders with their Data/.
//
//   build/bench/decisions_bench [--files=N] [--decisions=M] [--tree=DIR] [benchmark flags]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "app/application.h"
#include "app/decisions.h"
#include "app/pipeline.h"
#include "removal/content_hash.h"
#include "tests/cli/test_images.h"
#include "tests/support/recording_observer.h"

namespace {

namespace fs = std::filesystem;

void DateBack(const std::string& path) {
  const auto day_ago = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() -
                       86400;
  const timespec times[2] = {{day_ago, 0}, {day_ago, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot date " + path);
  }
}

void MakeTree(const std::string& pictures, int files) {
  std::mt19937 random(20270101);
  for (int i = 0; i < files; ++i) {
    const std::string folder = pictures + "/f" + std::to_string(i / 100);
    if (i % 100 == 0) fs::create_directories(folder);
    const bool large = i % 1000 == 999;
    const int width = large ? 2400 : 64 + static_cast<int>(random() % 320);
    const int height = large ? 1600 : 48 + static_cast<int>(random() % 240);
    const duovex::test::RgbImage picture = duovex::test::Picture(i, width, height);
    const std::string stem = folder + "/p" + std::to_string(i);
    std::vector<std::string> written;
    if (i % 50 == 7) {
      const duovex::test::RgbImage small = duovex::test::Picture(i, 48, 36);
      std::FILE* out = std::fopen((stem + ".bmp").c_str(), "wb");
      const std::string bytes = duovex::test::BmpBytes(small);
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
      written.push_back(stem + ".bmp");
    } else {
      duovex::test::WriteJpeg(stem + ".jpg", picture, 90);
      written.push_back(stem + ".jpg");
    }
    if (i % 25 == 0) {
      duovex::test::WriteJpeg(stem + "_copy.jpg", picture, 60);
      written.push_back(stem + "_copy.jpg");
    }
    for (const std::string& path : written) DateBack(path);
  }
}

struct RunFigures {
  long long pairs = 0;
  long long hidden = 0;
};

RunFigures WarmScan(const std::string& exe, const std::string& pictures) {
  duovex::RecordingObserver observer;
  duovex::Application app(exe, observer);
  app.Start();
  app.fresh.Add(pictures, true);
  if (duovex::RunScan(app) != duovex::RunOutcome::kCompleted) {
    throw std::runtime_error("the scan did not complete");
  }
  app.database.CloseDatabase();
  return {.pairs = app.last_run.pairs, .hidden = app.last_run.decided_hidden};
}

std::string RandomHash(std::mt19937_64& random) {
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()));
  return text;
}

// Decides every other pair of the plain home's run by its files' real content, then fills up to
// `count` with decisions about files that are not in the tree.
void WriteDecisionsFor(const std::string& plain, const std::string& decided,
                       const std::string& pictures, int count) {
  duovex::RecordingObserver observer;
  duovex::Application app(plain, observer);
  app.Start();
  app.fresh.Add(pictures, true);
  duovex::RunScan(app);
  duovex::DecisionBook book;
  std::mt19937_64 random(7);
  for (std::size_t k = 0; k < app.sets.pairs.size() && book.decisions.size() < std::size_t(count);
       k += 2) {
    duovex::Decision decision;
    decision.kind = duovex::DecisionKind::kNotDuplicate;
    decision.time = "2027-01-01T00:00:00";
    for (const std::int32_t file : {app.sets.pairs[k].first, app.sets.pairs[k].second}) {
      const std::string& path = app.sets.files[static_cast<std::size_t>(file)].path;
      duovex::DecidedFile decided_file{.hash = {}, .size = 0, .path = path};
      duovex::HashFileContent(path, decided_file.hash);
      decided_file.size = static_cast<std::int64_t>(fs::file_size(path));
      decision.files.push_back(std::move(decided_file));
    }
    if (decision.files[0].hash == decision.files[1].hash) continue;
    decision.id = book.next_id++;
    book.decisions.push_back(std::move(decision));
  }
  std::uniform_int_distribution<std::int64_t> size(1500, 60000);
  while (book.decisions.size() < static_cast<std::size_t>(count)) {
    duovex::Decision decision;
    decision.id = book.next_id++;
    decision.kind = duovex::DecisionKind::kNotDuplicate;
    decision.time = "2027-01-01T00:00:00";
    for (int f = 0; f < 2; ++f) {
      decision.files.push_back({.hash = RandomHash(random),
                                .size = size(random),
                                .path = "/media/archive/d" + std::to_string(decision.id) + "/" +
                                        std::to_string(f) + ".jpg"});
    }
    book.decisions.push_back(std::move(decision));
  }
  app.database.CloseDatabase();
  duovex::WriteDecisions(duovex::DecisionsPath(decided + "Data/"), book);
}

void Prepare(const std::string& tree, int files, int decisions) {
  const std::string pictures = tree + "/pictures";
  const std::string plain = tree + "/plain/";
  const std::string decided = tree + "/decided/";
  if (fs::exists(tree + "/ready")) return;
  fs::create_directories(plain + "Data");
  fs::create_directories(decided + "Data");
  MakeTree(pictures, files);
  WarmScan(plain, pictures);  // the cold run fingerprints
  for (const char* name : {"DBase.nmb", "DBase.lst", "DBase.idb", "DBase.stamps"}) {
    if (fs::exists(plain + "Data/" + name)) {
      fs::copy_file(plain + "Data/" + name, decided + "Data/" + name,
                    fs::copy_options::overwrite_existing);
    }
  }
  WriteDecisionsFor(plain, decided, pictures, decisions);
  std::FILE* ready = std::fopen((tree + "/ready").c_str(), "w");
  std::fclose(ready);
}

}  // namespace

int main(int argc, char** argv) {
  int files = 100'000;
  int decisions = 100'000;
  std::string tree;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--files=", 8) == 0) files = std::atoi(argv[i] + 8);
    if (std::strncmp(argv[i], "--decisions=", 12) == 0) decisions = std::atoi(argv[i] + 12);
    if (std::strncmp(argv[i], "--tree=", 7) == 0) tree = argv[i] + 7;
  }
  const bool temporary = tree.empty();
  if (temporary) {
    std::string pattern = (fs::temp_directory_path() / "duovex-decisions-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    tree = pattern;
  }
  Prepare(tree, files, decisions);
  for (const char* home : {"plain", "decided"}) {
    const std::string name = std::string("WarmScan/") + home;
    benchmark::RegisterBenchmark(
        name.c_str(),
        [=](benchmark::State& state) {
          RunFigures figures;
          for (auto _ : state) figures = WarmScan(tree + "/" + home + "/", tree + "/pictures");
          state.counters["pairs_listed"] = static_cast<double>(figures.pairs);
          state.counters["pairs_hidden"] = static_cast<double>(figures.hidden);
        })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (temporary) fs::remove_all(tree);
  return 0;
}
