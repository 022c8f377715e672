// A live limit against a fresh search: the candidates of the default search found once up to a
// loose bound (30) on a synthetic run crowded around a few palette colours, then the pairs of
// one limit taken from them (PairsWithin) and counted by verdict (CountVerdicts), against the
// search at that limit that they replace. Compare the rows' times for the ratio.
//
//   build/bench/limit_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include <memory>

#include "compare/candidate_search.h"
#include "compare/file_contents.h"
#include "core/settings.h"
#include "core/status.h"
#include "results/limit_candidates.h"
#include "results/verdict.h"
#include "tests/compare/synthetic_fingerprints.h"
#include "tests/support/recording_observer.h"

namespace {

constexpr std::int32_t kBound = 30;

// Even files of equal sizes count as copies; nothing is read.
duovex::FileContents NoFiles(const duovex::WorkingSets& sets) {
  return duovex::FileContents(sets.files.size(), [](std::int32_t file) {
    return std::optional<std::string>("file " + std::to_string(file));
  });
}

struct Run {
  duovex::WorkingSets sets;
  std::vector<duovex::LimitCandidate> candidates;
};

const Run& SharedRun() {
  // Built once for every benchmark of the program (a benchmark, not the engine).
  static const Run run = [] {
    Run made;
    made.sets = duovex::test::MakeSyntheticRun(
        {.count = 60'000, .seed = 7, .palette = 6, .near_duplicate_share = 0.3});
    duovex::RecordingObserver observer;
    duovex::Status status(observer);
    status.SetCurrentPhase(duovex::Phase::kComparing);
    duovex::FileContents contents = NoFiles(made.sets);
    made.candidates =
        duovex::FindLimitCandidates(status, made.sets, duovex::Settings{}, kBound, 0, contents);
    return made;
  }();
  return run;
}

void BM_FreshSearchAtLimit(benchmark::State& state) {
  const Run& run = SharedRun();
  duovex::WorkingSets sets = run.sets;
  duovex::Settings settings;
  settings.Difference = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    sets.pairs.clear();
    duovex::RecordingObserver observer;
    duovex::Status status(observer);
    status.SetCurrentPhase(duovex::Phase::kComparing);
    duovex::FileContents contents = NoFiles(sets);
    duovex::FindSimilarPairs(status, sets, settings, 0, contents);
    benchmark::DoNotOptimize(sets.pairs.data());
  }
  state.counters["pairs"] = static_cast<double>(sets.pairs.size());
}

void BM_PairsWithinLimit(benchmark::State& state) {
  const Run& run = SharedRun();
  std::size_t pairs = 0;
  for (auto _ : state) {
    const std::vector<duovex::PairEntry> within =
        duovex::PairsWithin(run.candidates, state.range(0));
    pairs = within.size();
    benchmark::DoNotOptimize(within.data());
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["candidates"] = static_cast<double>(run.candidates.size());
}

void BM_CountVerdicts(benchmark::State& state) {
  const Run& run = SharedRun();
  duovex::WorkingSets sets = run.sets;
  sets.pairs = duovex::PairsWithin(run.candidates, kBound);
  const duovex::Settings settings;
  for (auto _ : state) {
    const duovex::VerdictCounts counts = duovex::CountVerdicts(sets, settings);
    benchmark::DoNotOptimize(counts.data());
  }
  state.counters["pairs"] = static_cast<double>(sets.pairs.size());
}

BENCHMARK(BM_FreshSearchAtLimit)->Arg(13)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairsWithinLimit)->Arg(13)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountVerdicts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
