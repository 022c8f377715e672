// Phase 1 against the directory reads alone: builds 100,000 empty .jpg files in 1,000 folders
// and times MakeFileList, the bare walk and `find DIR -type f` on that same tree, then prints
// MakeFileList's time as a multiple of find's, by the wall clock and by processor time (find's
// work happens in a child process, so its processor time is taken from wait4). MakeFileList is
// timed on one thread and, as MakeFileListOnThreads, on --threads (default: one per core the
// process may use), with the ratio of the two.
//
//   build/bench/file_list_bench [--folders=N] [--files=N] [--threads=N] [benchmark flags]
//   build/bench/file_list_bench --real [--threads=N] [benchmark flags]   (a real-shaped tree)
//   build/bench/file_list_bench --tree=DIR [benchmark flags]    (an existing folder, kept)
//
// Unlike find, MakeFileList keeps what it finds (100,000 paths, their sort keys, the list), so
// its figure moves with how many of those pages the allocator has to fetch fresh from the
// system; the last line, the best of alternating runs, is the steadiest comparison.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "collect/file_list_builder.h"
#include "collect/scan_folder.h"
#include "core/thread_count.h"
#include "tests/support/recording_observer.h"

extern char** environ;

namespace {

struct TreeSize {
  int folders = 1000;
  int files_per_folder = 100;
  // A tree shaped like a photo collection instead: years, months and events of every size, a
  // few very large folders, a deep chain, pictures of several formats beside sidecar files.
  bool real = false;
};

void CreateEmpty(const std::string& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("create " + file);
  ::close(fd);
}

void MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + folder);
}

// About 200,000 entries; seeded, so every run builds the same tree.
void BuildRealShapedTree(const std::string& root) {
  static constexpr const char* kExtensions[] = {".jpg", ".JPG", ".jpeg", ".png", ".nef",
                                                ".xmp", ".mov", ".gif",  ".bmp", ".txt"};
  std::mt19937 random(7);
  const auto files_in = [&](const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
      const char* extension = kExtensions[random() % std::size(kExtensions)];
      CreateEmpty(folder + "/IMG_" + std::to_string(10000 + i) + extension);
    }
  };
  for (int year = 2005; year < 2025; ++year) {
    const std::string y = root + "/" + std::to_string(year);
    MakeFolder(y);
    for (int month = 1; month <= 12; ++month) {
      const std::string m = y + "/" + (month < 10 ? "0" : "") + std::to_string(month);
      MakeFolder(m);
      files_in(m, static_cast<int>(random() % 40));
      for (int event = static_cast<int>(random() % 6); event > 0; --event) {
        const std::string e = m + "/Event " + std::to_string(event);
        MakeFolder(e);
        // Most events are small; one in twenty is a trip of thousands.
        files_in(e, random() % 20 == 0 ? 2000 + static_cast<int>(random() % 3000)
                                       : static_cast<int>(random() % 150));
      }
    }
  }
  const std::string bulk = root + "/Phone backup";
  MakeFolder(bulk);
  files_in(bulk, 20000);
  std::string deep = root + "/Archive";
  for (int level = 0; level < 12; ++level) {
    MakeFolder(deep);
    files_in(deep, 5);
    deep += "/level " + std::to_string(level);
  }
}

// Removes the tree when the program ends, whatever happened.
class BenchTree {
 public:
  explicit BenchTree(std::string existing) : root_(std::move(existing)), owned_(false) {}
  explicit BenchTree(TreeSize size) {
    std::string pattern = (std::filesystem::temp_directory_path() / "duovex-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    if (size.real) {
      BuildRealShapedTree(root_);
      return;
    }
    char name[64];
    for (int f = 0; f < size.folders; ++f) {
      std::snprintf(name, sizeof name, "/folder%04d", f);
      const std::string folder = root_ + name;
      if (::mkdir(folder.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + folder);
      for (int i = 0; i < size.files_per_folder; ++i) {
        std::snprintf(name, sizeof name, "/image%05d.jpg", i);
        const std::string file = folder + name;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("create " + file);
        ::close(fd);
      }
    }
  }
  BenchTree(const BenchTree&) = delete;
  BenchTree& operator=(const BenchTree&) = delete;
  ~BenchTree() {
    std::error_code ignored;
    if (owned_) std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  bool owned_ = true;
};

void RunMakeFileList(benchmark::State& state, const std::string& root, int threads) {
  duovex::RecordingObserver observer;
  duovex::Status status(observer);
  duovex::FolderList scanned, fresh, excluded;
  fresh.Add(root, true);
  std::size_t count = 0;
  for (auto _ : state) {
    auto sets = std::make_unique<duovex::WorkingSets>();
    duovex::MakeFileList(status, *sets, scanned, fresh, excluded, false, false, threads);
    count = sets->files.size();
    // Freeing the list belongs to the next run's start, not to this phase.
    state.PauseTiming();
    sets.reset();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(count);
}

void RunScanFolder(benchmark::State& state, const std::string& root) {
  duovex::RecordingObserver observer;
  duovex::Status status(observer);
  for (auto _ : state) {
    auto files = std::make_unique<duovex::CollectedFiles>();
    duovex::ScanFolder(status, *files, root, true, duovex::kTagNew);
    state.PauseTiming();
    files.reset();
    state.ResumeTiming();
  }
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

// Runs `find root -type f` with its output thrown away; returns its processor time (user +
// system) in seconds, or a negative number when it could not run.
double RunFindOnce(const std::string& root) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "find", type_flag = "-type", type = "f";
  std::string folder = root;
  char* argv[] = {program.data(), folder.data(), type_flag.data(), type.data(), nullptr};
  pid_t pid;
  const int started = posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int wait_status = 0;
  struct rusage usage {};
  ::wait4(pid, &wait_status, 0, &usage);
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) return -1;
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// With `child_cpu` the iteration time is find's own processor time instead of the wall clock.
void RunFind(benchmark::State& state, const std::string& root, bool child_cpu) {
  for (auto _ : state) {
    const double cpu = RunFindOnce(root);
    if (cpu < 0) {
      state.SkipWithError("find failed");
      break;
    }
    if (child_cpu) state.SetIterationTime(cpu);
  }
}

double ProcessCpuSeconds() {
  timespec t;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Other work on a shared machine only ever adds time, so the best of several alternating runs
// is the steadiest figure for both sides.
void CompareBestOf(const std::string& root, int rounds) {
  duovex::RecordingObserver observer;
  duovex::Status status(observer);
  duovex::FolderList scanned, fresh, excluded;
  fresh.Add(root, true);
  double best_find = 1e9, best_make = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const double find_cpu = RunFindOnce(root);
    if (find_cpu < 0) return;
    best_find = std::min(best_find, find_cpu);
    auto sets = std::make_unique<duovex::WorkingSets>();
    const double start = ProcessCpuSeconds();
    duovex::MakeFileList(status, *sets, scanned, fresh, excluded);
    best_make = std::min(best_make, ProcessCpuSeconds() - start);
  }
  std::printf(
      "best of %d alternating runs, processor time: find %.1f ms, MakeFileList %.1f ms, "
      "ratio %.2f\n",
      rounds, best_find * 1e3, best_make * 1e3, best_make / best_find);
}

// The console output plus each benchmark's times per iteration: the median over the
// repetitions, or the mean of a single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      const double n = static_cast<double>(run.iterations);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        median_names_.insert(name);
      } else if (run.run_type != Run::RT_Iteration || median_names_.count(name)) {
        continue;
      }
      real_[name] = run.real_accumulated_time / n;
      cpu_[name] = run.cpu_accumulated_time / n;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Wall-clock (or manual) time, and processor time, in seconds.
  double Real(const std::string& name) const { return Get(real_, name); }
  double Cpu(const std::string& name) const { return Get(cpu_, name); }

 private:
  static double Get(const std::map<std::string, double>& times, const std::string& name) {
    auto it = times.find(name);
    return it == times.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> real_;
  std::map<std::string, double> cpu_;
  std::set<std::string> median_names_;
};

// Takes "--name=value" out of argv (the rest goes to the benchmark library).
std::string TakeFlag(int& argc, char** argv, const std::string& prefix) {
  std::string value;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with(prefix)) {
      value = arg.substr(prefix.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return value;
}

int IntFlag(int& argc, char** argv, const std::string& prefix, int fallback) {
  const int value = std::atoi(TakeFlag(argc, argv, prefix).c_str());
  return value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  TreeSize size;
  size.folders = IntFlag(argc, argv, "--folders=", size.folders);
  size.files_per_folder = IntFlag(argc, argv, "--files=", size.files_per_folder);
  const std::string existing = TakeFlag(argc, argv, "--tree=");
  const int before_real = argc;
  TakeFlag(argc, argv, "--real");
  size.real = argc < before_real;
  const int threads = IntFlag(argc, argv, "--threads=", duovex::ThreadCount(0));
  benchmark::Initialize(&argc, argv);

  if (existing.empty()) {
    if (size.real) {
      std::fprintf(stderr, "building a real-shaped tree of empty files...\n");
    } else {
      std::fprintf(stderr, "building %d folders of %d empty .jpg files...\n", size.folders,
                   size.files_per_folder);
    }
  }
  const BenchTree tree = existing.empty() ? BenchTree(size) : BenchTree(existing);
  const std::string root = tree.root();

  // One untimed pass so that every run sees the tree in the cache.
  {
    duovex::RecordingObserver observer;
    duovex::Status status(observer);
    duovex::CollectedFiles files;
    duovex::ScanFolder(status, files, root, true, duovex::kTagNew);
  }
  // The machine may be busy: several short repetitions and their median beat one long run.
  constexpr double kMinSeconds = 0.5;
  constexpr int kRepetitions = 5;
  benchmark::RegisterBenchmark("find", RunFind, root, false)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(kMinSeconds)
      ->Repetitions(kRepetitions)
      ->UseRealTime();
  benchmark::RegisterBenchmark("find_cpu", RunFind, root, true)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(kMinSeconds)
      ->Repetitions(kRepetitions)
      ->UseManualTime();
  benchmark::RegisterBenchmark("ScanFolder", RunScanFolder, root)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(kMinSeconds)
      ->Repetitions(kRepetitions)
      ->UseRealTime();
  benchmark::RegisterBenchmark("MakeFileList", RunMakeFileList, root, 1)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(kMinSeconds)
      ->Repetitions(kRepetitions)
      ->UseRealTime();
  benchmark::RegisterBenchmark("MakeFileListOnThreads", RunMakeFileList, root, threads)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(kMinSeconds)
      ->Repetitions(kRepetitions)
      ->UseRealTime();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // find_cpu's manual time is find's processor time; the others' CPU column is this process's.
  const double find_wall = reporter.Real("find");
  const double find_cpu = reporter.Real("find_cpu");
  if (find_wall > 0 && find_cpu > 0) {
    std::printf("wall clock: MakeFileList / find = %.2f, ScanFolder / find = %.2f\n",
                reporter.Real("MakeFileList") / find_wall, reporter.Real("ScanFolder") / find_wall);
    std::printf("processor:  MakeFileList / find = %.2f, ScanFolder / find = %.2f\n",
                reporter.Cpu("MakeFileList") / find_cpu, reporter.Cpu("ScanFolder") / find_cpu);
  }
  if (reporter.Real("MakeFileList") > 0) {
    std::printf("wall clock: MakeFileList on %d threads / on one = %.2f\n", threads,
                reporter.Real("MakeFileListOnThreads") / reporter.Real("MakeFileList"));
  }
  CompareBestOf(root, 15);
  return 0;
}
