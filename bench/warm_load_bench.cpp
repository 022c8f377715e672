// A warm run: phase 1 (the file list) and phase 2 (the loading phase) over a tree of unchanged,
// already fingerprinted files, as the second scan of a tree does. Builds N small BMP files
// (default 100,000 in 1,000 folders, dated a day back so their stamps are trusted),
// fingerprints them once, then times the two phases together, in both modes of border
// cutting, and prints files per second of processor time.
//
//   build/bench/warm_load_bench [--files=N] [benchmark flags]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "collect/file_list_builder.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/loading_phase.h"
#include "tests/support/recording_observer.h"

namespace {

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 16 x 16 24-bit BMP whose shade follows `seed`, with a darker right half.
std::string SmallBmp(int seed) {
  constexpr int kSide = 16;
  constexpr int kRow = kSide * 3;
  std::string bytes = "BM";
  PutLe(bytes, 54 + kRow * kSide, 4);
  PutLe(bytes, 0, 4);
  PutLe(bytes, 54, 4);
  PutLe(bytes, 40, 4);
  PutLe(bytes, kSide, 4);
  PutLe(bytes, kSide, 4);
  PutLe(bytes, 1, 2);
  PutLe(bytes, 24, 2);
  PutLe(bytes, 0, 4);
  PutLe(bytes, kRow * kSide, 4);
  PutLe(bytes, 2835, 4);
  PutLe(bytes, 2835, 4);
  PutLe(bytes, 0, 8);
  const auto shade = static_cast<char>(seed % 251);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const char value = x < kSide / 2 ? shade : static_cast<char>(shade / 2);
      bytes += {value, static_cast<char>(y * 8), value};
    }
  }
  return bytes;
}

// The picture tree and the executable folder with its Data/, removed at the end.
class WarmTree {
 public:
  explicit WarmTree(int files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "duovex-warm-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/exe/Data");
    const auto day_ago = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count() -
                         86400;
    const timespec times[2] = {{day_ago, 0}, {day_ago, 0}};
    for (int i = 0; i < files; ++i) {
      const std::string folder = root_ + "/pics/f" + std::to_string(i / 100);
      if (i % 100 == 0) std::filesystem::create_directories(folder);
      const std::string path = folder + "/p" + std::to_string(i) + ".bmp";
      const std::string bytes = SmallBmp(i);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
          ::futimens(fd, times) != 0 || ::close(fd) != 0) {
        throw std::runtime_error("cannot write " + path);
      }
    }
  }
  ~WarmTree() { std::filesystem::remove_all(root_); }
  std::string pictures() const { return root_ + "/pics"; }
  std::string data() const { return root_ + "/exe/Data/"; }

 private:
  std::string root_;
};

void RunPhases(duovex::Status& status, duovex::Database& database, const duovex::Settings& settings,
               const std::string& pictures, std::size_t& kept) {
  duovex::FolderList scanned, fresh, excluded;
  fresh.Add(pictures, true);
  auto sets = std::make_unique<duovex::WorkingSets>();
  duovex::MakeFileList(status, *sets, scanned, fresh, excluded);
  duovex::LoadFiles(status, *sets, database, settings);
  kept = sets->fingerprints.size();
}

void WarmRun(benchmark::State& state, int files, bool cut_fields) {
  WarmTree tree(files);
  duovex::RecordingObserver observer;
  duovex::Status status(observer);
  duovex::Settings settings;
  settings.CutFields = cut_fields;
  duovex::Database database(tree.data());
  database.OpenDatabase();
  std::size_t kept = 0;
  RunPhases(status, database, settings, tree.pictures(), kept);  // the cold run
  if (kept != static_cast<std::size_t>(files)) {
    state.SkipWithError("the cold run did not fingerprint every file");
    return;
  }
  for (auto _ : state) RunPhases(status, database, settings, tree.pictures(), kept);
  state.counters["files"] = static_cast<double>(kept);
  state.counters["files_per_cpu_second"] =
      benchmark::Counter(static_cast<double>(kept), benchmark::Counter::kIsIterationInvariantRate);
  database.CloseDatabase();
}

}  // namespace

int main(int argc, char** argv) {
  int files = 100'000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--files=", 8) == 0) files = std::atoi(argv[i] + 8);
  }
  for (const bool cut_fields : {false, true}) {
    benchmark::RegisterBenchmark(
        cut_fields ? "WarmRun/cut_fields" : "WarmRun/whole_pictures",
        [=](benchmark::State& state) { WarmRun(state, files, cut_fields); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
