// Phase 3 alone on synthetic runs shaped like photo collections: a few camera aspect ratios,
// colour means spread over 0..255 (or crowded around a few palette colours), 5% near-duplicates
// of earlier images, half the files from scanned folders; and a crowded run built against the
// index (one aspect ratio, one small patch of means). Each is timed with the engine's search
// (all hardware threads, and one thread) and, where it finishes in reasonable time, with the
// literal one-thread search kept as the tests' reference. Compare the 100,000 and 1,000,000
// rows to see how the time grows. Wall time: the search runs on several threads.
//
//   build/bench/compare_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "compare/candidate_search.h"
#include "compare/crop_search.h"
#include "compare/position_search.h"
#include "core/parallel_work.h"
#include "core/settings.h"
#include "core/status.h"
#include "tests/compare/reference_search.h"
#include "tests/compare/reference_tolerant_search.h"
#include "tests/compare/synthetic_fingerprints.h"
#include "tests/compare/tolerant_run.h"
#include "tests/support/recording_observer.h"

namespace {

using duovex::test::SyntheticSpec;

enum class Shape { kPhotos, kPalette, kCrowded, kTolerant };

// Every file 400 x 300 with means in 96..104 and cells near them: most pairs are candidates,
// and the grid test decides them.
duovex::WorkingSets MakeCrowdedRun(std::int32_t count) {
  std::mt19937 random(2026);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  duovex::WorkingSets sets;
  for (std::int32_t i = 0; i < count; ++i) {
    auto record = std::make_shared<duovex::CompactRecord>();
    record->Width = 400;
    record->Height = 300;
    record->FileSize = uniform(1, 1000000);
    record->MeanBlue = uniform(96, 104);
    record->MeanGreen = uniform(96, 104);
    record->MeanRed = uniform(96, 104);
    for (std::size_t k = 0; k < duovex::kCellCount; ++k) record->Cells[k] = uniform(90, 110);
    duovex::WorkingFile file;
    file.path = "/crowd/" + std::to_string(i) + ".jpg";
    file.SetTag(uniform(0, 1) == 0 ? duovex::kTagScanned : duovex::kTagNew);
    sets.files.push_back(std::move(file));
    sets.fingerprints.push_back(std::move(record));
  }
  return sets;
}

// Building a run of 1,000,000 records takes a while; each size and shape is built once.
const duovex::WorkingSets& SyntheticRun(std::int32_t count, Shape shape) {
  static std::map<std::tuple<std::int32_t, Shape>, duovex::WorkingSets> runs;
  auto [it, added] = runs.try_emplace({count, shape});
  if (added) {
    if (shape == Shape::kCrowded) {
      it->second = MakeCrowdedRun(count);
    } else if (shape == Shape::kTolerant) {
      // count records in all: the photos and a tenth as many variants of them.
      it->second = duovex::test::MakeTolerantRun(
          {.run = {.count = count - count / 11, .seed = 2026, .near_duplicate_share = 0.05},
           .variant_share = 0.1});
    } else {
      it->second =
          duovex::test::MakeSyntheticRun(SyntheticSpec{.count = count,
                                                       .seed = 2026,
                                                       .palette = shape == Shape::kPalette ? 12 : 0,
                                                       .near_duplicate_share = 0.05});
    }
  }
  return it->second;
}

enum class Search { kEngine, kEngineOneThread, kReference, kTolerantReference };

void RunPhase3(benchmark::State& state, Shape shape, Search search, bool tolerant = false) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  duovex::WorkingSets sets = SyntheticRun(count, shape);
  duovex::Settings settings;  // Difference 13, HWMlp 1.1
  settings.TolerantMatching = tolerant;
  std::size_t pairs = 0;
  for (auto _ : state) {
    sets.pairs.clear();
    duovex::RecordingObserver observer;
    duovex::Status status(observer);
    status.SetCurrentPhase(duovex::Phase::kComparing);
    status.SetMaximum(100);
    switch (search) {
      case Search::kEngine: duovex::FindSimilarPairs(status, sets, settings); break;
      case Search::kEngineOneThread: duovex::FindSimilarPairs(status, sets, settings, 1); break;
      case Search::kReference: duovex::FindSimilarPairsReference(status, sets, settings); break;
      case Search::kTolerantReference: {
        // The engine's default search, then the tolerant pass as first written, then the
        // engine's crop pass (one thread) when asked for, as the engine's tolerant runs make it.
        settings.TolerantMatching = false;
        duovex::FindSimilarPairs(status, sets, settings);
        duovex::FindTolerantPairsReference(status, sets, settings);
        if (settings.TolerantCrops) {
          duovex::ParallelWork one_thread(1);
          duovex::FindCropPairs(status, sets, settings, one_thread);
        }
        break;
      }
    }
    pairs = sets.pairs.size();
    benchmark::DoNotOptimize(sets.pairs.data());
  }
  state.counters["files"] = static_cast<double>(count);
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["threads"] = search == Search::kEngine ? duovex::DefaultCompareThreads() : 1;
}

// The part of the search that grows linearly: the aspect order, the index over the means and the
// compact copy of the records, without examining a position. The rest of a Photos row is the
// examination, whose candidates grow with the square of the run.
void BM_ComparePhotosSetupOnly(benchmark::State& state) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  const duovex::WorkingSets& sets = SyntheticRun(count, Shape::kPhotos);
  const duovex::Settings settings;
  for (auto _ : state) {
    const duovex::PositionSearch search(sets, settings, 1);
    benchmark::DoNotOptimize(search.position_count());
  }
  state.counters["files"] = static_cast<double>(count);
}

void BM_ComparePhotos(benchmark::State& state) {
  RunPhase3(state, Shape::kPhotos, Search::kEngine);
}
void BM_ComparePhotosOneThread(benchmark::State& state) {
  RunPhase3(state, Shape::kPhotos, Search::kEngineOneThread);
}
void BM_ComparePhotosReference(benchmark::State& state) {
  RunPhase3(state, Shape::kPhotos, Search::kReference);
}
void BM_ComparePaletteColours(benchmark::State& state) {
  RunPhase3(state, Shape::kPalette, Search::kEngine);
}
void BM_ComparePaletteColoursReference(benchmark::State& state) {
  RunPhase3(state, Shape::kPalette, Search::kReference);
}
void BM_CompareCrowded(benchmark::State& state) {
  RunPhase3(state, Shape::kCrowded, Search::kEngine);
}
void BM_CompareCrowdedReference(benchmark::State& state) {
  RunPhase3(state, Shape::kCrowded, Search::kReference);
}

// A tolerant run: photos with a tenth of variants (turned, flipped, brighter or darker,
// framed, EXIF-turned). The comparison without the option, with it, and with it through the
// tolerant pass as first written; the tolerant rows against the default row of the same size
// give the cost of the option.
void BM_CompareTolerantRunDefault(benchmark::State& state) {
  RunPhase3(state, Shape::kTolerant, Search::kEngine);
}
void BM_CompareTolerantRun(benchmark::State& state) {
  RunPhase3(state, Shape::kTolerant, Search::kEngine, true);
}
void BM_CompareTolerantRunOneThread(benchmark::State& state) {
  RunPhase3(state, Shape::kTolerant, Search::kEngineOneThread, true);
}
void BM_CompareTolerantRunReference(benchmark::State& state) {
  RunPhase3(state, Shape::kTolerant, Search::kTolerantReference, true);
}

// Every run below is timed once, in milliseconds: the process's processor time over all
// threads and the wall clock.
void OneTimedRun(benchmark::internal::Benchmark* run) {
  run->Iterations(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The literal search grows with the square of the window, so it is timed up to 100,000 files
// only; one iteration each, the large runs take seconds.
BENCHMARK(BM_ComparePhotosSetupOnly)->Arg(100'000)->Arg(1'000'000)->Apply(OneTimedRun);
BENCHMARK(BM_ComparePhotos)->Arg(100'000)->Arg(1'000'000)->Apply(OneTimedRun);
BENCHMARK(BM_ComparePhotosOneThread)->Arg(100'000)->Arg(1'000'000)->Apply(OneTimedRun);
BENCHMARK(BM_ComparePhotosReference)->Arg(10'000)->Arg(100'000)->Apply(OneTimedRun);
BENCHMARK(BM_ComparePaletteColours)->Arg(100'000)->Arg(1'000'000)->Apply(OneTimedRun);
BENCHMARK(BM_ComparePaletteColoursReference)->Arg(100'000)->Apply(OneTimedRun);
BENCHMARK(BM_CompareCrowded)->Arg(20'000)->Apply(OneTimedRun);
BENCHMARK(BM_CompareCrowdedReference)->Arg(20'000)->Apply(OneTimedRun);

BENCHMARK(BM_CompareTolerantRunDefault)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Apply(OneTimedRun);
BENCHMARK(BM_CompareTolerantRun)->Arg(20'000)->Arg(100'000)->Arg(1'000'000)->Apply(OneTimedRun);
BENCHMARK(BM_CompareTolerantRunOneThread)->Arg(20'000)->Arg(100'000)->Apply(OneTimedRun);
// The pass as first written takes minutes at 100,000 files.
BENCHMARK(BM_CompareTolerantRunReference)->Arg(20'000)->Arg(100'000)->Apply(OneTimedRun);

}  // namespace

BENCHMARK_MAIN();
