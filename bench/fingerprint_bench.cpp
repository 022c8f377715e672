// Decoding and fingerprinting 12-megapixel JPEGs, next to `djpeg -outfile /dev/null` on the
// same files in the same run. The files (4000 x 3000, photo-like gradients with noise) are
// generated with cjpeg into a fresh folder under $TMPDIR and removed at the end. After the
// table the program prints what the fingerprint adds to the decode.
//
// Every time is CPU time (user + system): of this process for our own code, of the child
// processes for djpeg. The machines this runs on are often busy, and wall-clock time would
// mostly measure the other load.
//
//   build/bench/fingerprint_bench [benchmark flags]
//
// Needs djpeg and cjpeg (Debian package libjpeg-turbo-progs).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/fingerprint_record.h"
#include "image/fingerprint.h"
#include "image/image_loader.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFileCount = 3;

// Smooth gradients in different directions plus seeded noise, so that the files compress like
// photographs (about 2-4 MB each) rather than like flat test cards.
void WritePpm(const std::string& path, int variant) {
  std::mt19937 random(2026 + variant);
  std::uniform_int_distribution<int> noise(-12, 12);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(kWidth) * 3);
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  const auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int a = (x * 255) / kWidth;
      const int b = (y * 255) / kHeight;
      const int c = ((x + y * (variant + 1)) / 16) % 256;
      row[3 * x + 0] = clamp((variant == 1 ? b : a) + noise(random));
      row[3 * x + 1] = clamp((variant == 2 ? a : b) + noise(random));
      row[3 * x + 2] = clamp(c + noise(random));
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
}

class JpegSet {
 public:
  JpegSet() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duovex-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder_ = pattern + "/";
    for (int i = 0; i < kFileCount; ++i) {
      const std::string ppm = folder_ + "source.ppm";
      const std::string jpeg = folder_ + "photo" + std::to_string(i) + ".jpg";
      WritePpm(ppm, i);
      const std::string command = "cjpeg -quality 90 -outfile " + jpeg + " " + ppm;
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cjpeg failed (install libjpeg-turbo-progs)\n");
        std::exit(1);
      }
      std::filesystem::remove(ppm);
      files_.push_back(jpeg);
    }
  }
  ~JpegSet() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  JpegSet(const JpegSet&) = delete;
  JpegSet& operator=(const JpegSet&) = delete;

  const std::vector<std::string>& files() const { return files_; }

 private:
  std::string folder_;
  std::vector<std::string> files_;
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Includes the shell that std::system starts, about a millisecond per file.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `work` once per iteration and reports the CPU time that `clock` measured for it.
template <typename Work>
void TimeCpu(benchmark::State& state, double (*clock)(), Work work) {
  for (auto _ : state) {
    const double start = clock();
    work();
    state.SetIterationTime(clock() - start);
  }
  state.SetItemsProcessed(state.iterations() * kFileCount);
}

void Djpeg(benchmark::State& state, const JpegSet& set) {
  TimeCpu(state, ChildrenCpuSeconds, [&] {
    for (const std::string& file : set.files()) {
      const std::string command = "djpeg -outfile /dev/null " + file;
      if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
    }
  });
}

void Decode(benchmark::State& state, const JpegSet& set) {
  TimeCpu(state, ProcessCpuSeconds, [&] {
    for (const std::string& file : set.files()) {
      duovex::Bitmap bitmap;
      duovex::LoadImageAsBitmap(file, bitmap);
      benchmark::DoNotOptimize(bitmap.Row(0));
    }
  });
}

// The counter "fingerprint" is the share of the time spent in ComputeFingerprint, measured
// right after each decode (a whole-run difference would drown in the decode's variation).
void DecodeAndFingerprint(benchmark::State& state, const JpegSet& set, bool cut_fields) {
  double fingerprint_seconds = 0;
  double total_seconds = 0;
  TimeCpu(state, ProcessCpuSeconds, [&] {
    const double start = ProcessCpuSeconds();
    for (const std::string& file : set.files()) {
      duovex::Bitmap bitmap;
      duovex::LoadImageAsBitmap(file, bitmap);
      duovex::FingerprintRecord record;
      const double before = ProcessCpuSeconds();
      if (!duovex::ComputeFingerprint(bitmap, cut_fields, record)) {
        state.SkipWithError("no fingerprint");
      }
      fingerprint_seconds += ProcessCpuSeconds() - before;
      benchmark::DoNotOptimize(record);
    }
    total_seconds += ProcessCpuSeconds() - start;
  });
  state.counters["fingerprint"] = fingerprint_seconds / total_seconds;
}

// The grid alone on bitmaps decoded beforehand. Without cutting the bitmap is left as it is, so
// no copy is needed between runs.
void FingerprintOnly(benchmark::State& state, const JpegSet& set) {
  std::vector<duovex::Bitmap> bitmaps(set.files().size());
  for (std::size_t i = 0; i < bitmaps.size(); ++i)
    duovex::LoadImageAsBitmap(set.files()[i], bitmaps[i]);
  TimeCpu(state, ProcessCpuSeconds, [&] {
    for (duovex::Bitmap& bitmap : bitmaps) {
      duovex::FingerprintRecord record;
      if (!duovex::ComputeFingerprint(bitmap, false, record)) {
        state.SkipWithError("no fingerprint");
      }
      benchmark::DoNotOptimize(record);
    }
  });
}

// Keeps the mean (manual, CPU) time of every run so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        const auto share = run.counters.find("fingerprint");
        if (share != run.counters.end()) shares_[run.run_name.function_name] = share->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }
  double Share(const std::string& name) const {
    const auto it = shares_.find(name);
    return it == shares_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> shares_;
};

void PrintRatio(const char* text, double numerator, double denominator) {
  if (numerator > 0 && denominator > 0)
    std::printf("%-58s %6.1f%%\n", text, 100.0 * numerator / denominator);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const JpegSet set;
  const auto add = [](const char* name, auto function) {
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(2.0);
  };
  add("djpeg", [&set](benchmark::State& state) { Djpeg(state, set); });
  add("LoadImageAsBitmap", [&set](benchmark::State& state) { Decode(state, set); });
  add("ComputeFingerprint", [&set](benchmark::State& state) { FingerprintOnly(state, set); });
  add("Load+Fingerprint",
      [&set](benchmark::State& state) { DecodeAndFingerprint(state, set, false); });
  add("Load+Fingerprint(cut)",
      [&set](benchmark::State& state) { DecodeAndFingerprint(state, set, true); });

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%d files of %d x %d pixels\n", kFileCount, kWidth, kHeight);
  const double djpeg = reporter.Time("djpeg");
  const double decode = reporter.Time("LoadImageAsBitmap");
  const double grid = reporter.Time("ComputeFingerprint");
  PrintRatio("fingerprint (no cutting) / djpeg", grid, djpeg);
  PrintRatio("fingerprint (no cutting) / LoadImageAsBitmap", grid, decode);
  PrintRatio("LoadImageAsBitmap / djpeg", decode, djpeg);
  PrintRatio("LoadImageAsBitmap + fingerprint / djpeg", reporter.Time("Load+Fingerprint"), djpeg);
  PrintRatio("LoadImageAsBitmap + fingerprint with cutting / djpeg",
             reporter.Time("Load+Fingerprint(cut)"), djpeg);
  // Measured inside the decode loop: the fingerprint's own time right after each decode.
  for (const char* name : {"Load+Fingerprint", "Load+Fingerprint(cut)"}) {
    const double fingerprint = reporter.Share(name) * reporter.Time(name);
    PrintRatio((std::string("fingerprint inside ") + name + " / djpeg").c_str(), fingerprint,
               djpeg);
  }
  return 0;
}
