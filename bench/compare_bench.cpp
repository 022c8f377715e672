// Phase 3 alone (FindSimilarPairs) on synthetic runs shaped like photo collections: a few
// camera aspect ratios, colour means spread over 0..255 (or crowded around a few palette
// colours), 5% near-duplicates of earlier images, half the files from scanned folders.
// Reports the pairs found and the number of pair tests; compare the 10,000 and 100,000 rows
// to see how the time grows.
//
//   build/bench/compare_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>

#include "compare/candidate_search.h"
#include "core/recording_toolkit.h"
#include "core/settings.h"
#include "core/status.h"
#include "tests/compare/synthetic_fingerprints.h"

namespace {

using duovex::test::SyntheticSpec;

// Building a run of 100,000 records takes a while; each size and palette is built once.
const duovex::WorkingSets& SyntheticRun(std::int32_t count, int palette) {
  static std::map<std::pair<std::int32_t, int>, duovex::WorkingSets> runs;
  auto [it, added] = runs.try_emplace({count, palette});
  if (added) {
    it->second = duovex::test::MakeSyntheticRun(SyntheticSpec{
        .count = count, .seed = 2026, .palette = palette, .near_duplicate_share = 0.05});
  }
  return it->second;
}

void RunPhase3(benchmark::State& state, int palette) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  duovex::WorkingSets sets = SyntheticRun(count, palette);
  const duovex::Settings settings;  // Difference 13, HWMlp 1.1
  std::size_t pairs = 0;
  std::int64_t tests = 0;
  for (auto _ : state) {
    sets.pairs.clear();
    duovex::RecordingToolkit toolkit;
    duovex::Status status(toolkit);
    status.SetCurrentGauge(duovex::Control::Gauge3);
    status.SetMaximum(100);
    duovex::FindSimilarPairs(status, sets, settings);
    pairs = sets.pairs.size();
    tests = toolkit.process_messages_calls;  // one per IsSimilarPair call
    benchmark::DoNotOptimize(sets.pairs.data());
  }
  state.counters["files"] = static_cast<double>(count);
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["pair_tests"] = static_cast<double>(tests);
}

void BM_ComparePhotos(benchmark::State& state) { RunPhase3(state, 0); }
void BM_ComparePaletteColours(benchmark::State& state) { RunPhase3(state, 12); }

// Processor time, not wall time: the search is single-threaded and the machines that run this
// are often shared, which inflates the wall clock.
BENCHMARK(BM_ComparePhotos)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComparePaletteColours)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
