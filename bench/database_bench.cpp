// The fingerprint database at 100,000 records (about 124 MB of records): SaveDatabase (three
// files written under temporary names, flushed to the disk, renamed) and LoadDatabase in MB/s,
// next to a plain `cp` of the same three files in the same run, and FindInDatabase lookups
// per second (half of them for paths that are not stored).
//
//   build/bench/database_bench [benchmark flags]
//
// The files live in a fresh folder under $TMPDIR, so point TMPDIR at the disk to measure.

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/error.h"
#include "db/database.h"

namespace {

constexpr int kRecordCount = 100000;

std::string PathOf(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "/srv/photos/%04d/IMG_%06d.jpg", i / 1000, i);
  return name;
}

duovex::FingerprintRecord RecordOf(int i) {
  duovex::FingerprintRecord record;
  record.Height = 3000 + i % 7;
  record.Width = 4000 + i % 11;
  for (int c = 0; c < duovex::kCellCount; ++c) record.Cells[c] = (i * 13 + c) % 256;
  record.FileSize = 2000000 + i;
  return record;
}

// One stored database for the whole run, removed at the end.
class StoredDatabase {
 public:
  StoredDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duovex-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern + "/";
    std::filesystem::create_directories(root_ + "Data");
    std::filesystem::create_directories(root_ + "Copy");
    database_ = std::make_unique<duovex::Database>(data());
    for (int i = 0; i < kRecordCount; ++i) database_->AppendRecord(PathOf(i), RecordOf(i));
    database_->set_last_sorted(kRecordCount - 1);  // appended in name order
    database_->SaveDatabase();
  }
  ~StoredDatabase() {
    database_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string data() const { return root_ + "Data/"; }
  std::string copy() const { return root_ + "Copy/"; }
  duovex::Database& database() { return *database_; }
  std::int64_t Bytes() const {
    std::int64_t total = 0;
    for (const char* name :
         {duovex::kIndexFileName, duovex::kNamesFileName, duovex::kRecordsFileName}) {
      total += static_cast<std::int64_t>(std::filesystem::file_size(data() + name));
    }
    return total;
  }

 private:
  std::string root_;
  std::unique_ptr<duovex::Database> database_;
};

StoredDatabase& Stored() {
  static StoredDatabase stored;
  return stored;
}

void BM_SaveDatabase(benchmark::State& state) {
  StoredDatabase& stored = Stored();
  for (auto _ : state) stored.database().SaveDatabase();
  state.SetBytesProcessed(state.iterations() * stored.Bytes());
}
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LoadDatabase(benchmark::State& state) {
  StoredDatabase& stored = Stored();
  duovex::Database loaded(stored.data());
  for (auto _ : state) {
    loaded.LoadDatabase();
    benchmark::DoNotOptimize(loaded.records().data());
  }
  if (loaded.index().size() != kRecordCount) state.SkipWithError("wrong count loaded");
  state.SetBytesProcessed(state.iterations() * stored.Bytes());
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The yardstick: the same three files copied by cp (no flush to the disk).
void BM_CopyWithCp(benchmark::State& state) {
  StoredDatabase& stored = Stored();
  const std::string command = "cp " + stored.data() + "DBase.nmb " + stored.data() + "DBase.lst " +
                              stored.data() + "DBase.idb " + stored.copy();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(state.iterations() * stored.Bytes());
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FindInDatabase(benchmark::State& state) {
  duovex::Database& database = Stored().database();
  std::mt19937 random(2026);
  std::vector<std::string> probes;
  for (int i = 0; i < 4096; ++i) {
    const int n = static_cast<int>(random() % kRecordCount);
    probes.push_back(i % 2 == 0 ? PathOf(n) : PathOf(n) + "x");  // half are missing
  }
  std::size_t next = 0;
  int found = 0;
  for (auto _ : state) {
    found += database.FindInDatabase(probes[next]) >= 0;
    next = (next + 1) % probes.size();
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindInDatabase);

}  // namespace

BENCHMARK_MAIN();
