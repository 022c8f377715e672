#include "compare/candidate_search.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "compare/crop_search.h"
#include "compare/position_search.h"
#include "compare/tolerant_search.h"
#include "core/error.h"
#include "core/parallel_work.h"
#include "core/thread_count.h"

namespace duovex {

namespace {

constexpr int kMaxMean = 255;
// Positions per work block: large enough that the positions of a block share the index lists
// they visit (see PositionSearch::ExamineBlock), small enough that a million files still make
// more than a hundred blocks to spread over the threads.
constexpr std::int64_t kBlockPositions = 8192;
struct Block {
  std::int32_t begin = 0;
  std::int32_t end = 0;
  std::vector<PairEntry> pairs;
  std::vector<std::size_t> unsure;  // see PositionSearch::ExamineBlock
};

// The 101 progress chunks cut into blocks; chunk k is blocks[first_block[k] .. first_block[k + 1]).
struct BlockPlan {
  std::vector<Block> blocks;
  std::vector<std::size_t> first_block;
};

BlockPlan PlanBlocks(std::int32_t positions) {
  BlockPlan plan;
  for (int k = 0; k < kChunkCount; ++k) {
    plan.first_block.push_back(plan.blocks.size());
    const ChunkBounds chunk = ChunkOf(positions, k);
    for (std::int64_t begin = chunk.begin; begin < chunk.end; begin += kBlockPositions) {
      Block block;
      block.begin = static_cast<std::int32_t>(begin);
      block.end = static_cast<std::int32_t>(std::min(chunk.end, begin + kBlockPositions));
      plan.blocks.push_back(std::move(block));
    }
  }
  plan.first_block.push_back(plan.blocks.size());
  return plan;
}

// Appends found to pairs, leaving out each unsure pair whose files do not hold the same bytes.
// Runs on the calling thread, which lets the front end process messages between files read.
void AppendSettled(Status& status, FileContents& contents, const std::vector<PairEntry>& found,
                   const std::vector<std::size_t>& unsure, std::vector<PairEntry>& pairs) {
  auto next_unsure = unsure.begin();
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (next_unsure != unsure.end() && *next_unsure == k) {
      ++next_unsure;
      const bool same = contents.Same(found[k].first, found[k].second);
      status.ProcessMessages();
      if (!same) continue;
    }
    pairs.push_back(found[k]);
  }
}

void ReportChunk(Status& status) {
  status.ThrowIfCancelled();
  status.AdvanceBy(1);
  status.ProcessMessages();
}

// The blocks are examined ahead on the pool (each worker's positions ascend, as its cursors
// need, and each worker keeps its own state); the calling thread reports progress per chunk,
// keeps the window alive while it waits, and appends the blocks' pairs in block order, which
// is position order. With one thread the calling thread examines each block as it comes to it.
void SearchBlocks(Status& status, const PositionSearch& search, BlockPlan& plan,
                  FileContents& contents, ParallelWork& work, std::vector<PairEntry>& pairs) {
  std::vector<PositionSearch::ThreadState> states;
  for (std::size_t w = 0; w < OrderedBlocks::WorkersFor(work, plan.blocks.size()); ++w)
    states.push_back(search.NewThreadState());
  const auto examine = [&](std::size_t b, std::size_t worker) {
    Block& block = plan.blocks[b];
    search.ExamineBlock(block.begin, block.end, states[worker], block.pairs, block.unsure);
  };
  OrderedBlocks blocks(work, plan.blocks.size(), examine);
  const auto pump = [&status] { status.ProcessMessages(); };
  for (int k = 0; k < kChunkCount; ++k) {
    ReportChunk(status);
    for (std::size_t b = plan.first_block[k]; b < plan.first_block[k + 1]; ++b) {
      Block& block = plan.blocks[b];
      blocks.WaitFor(b, pump);
      AppendSettled(status, contents, block.pairs, block.unsure, pairs);
      std::vector<PairEntry>().swap(block.pairs);
      std::vector<std::size_t>().swap(block.unsure);
      if (blocks.on_calling_thread()) status.ProcessMessages();
    }
  }
}

}  // namespace

bool IsComparableRecord(const RecordPtr& record) {
  if (!record) return false;
  const auto is_mean = [](std::int32_t mean) { return mean >= 0 && mean <= kMaxMean; };
  return record->Height > 0 && record->Width > 0 && is_mean(record->MeanBlue) &&
         is_mean(record->MeanGreen) && is_mean(record->MeanRed);
}

int DefaultCompareThreads() { return ThreadCount(0); }

void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings) {
  FindSimilarPairs(status, sets, settings, ThreadCount(settings.Threads));
}

void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings, int threads) {
  FileContents contents(sets);
  FindSimilarPairs(status, sets, settings, threads, contents);
}

void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings, int threads,
                      FileContents& contents) {
  if (sets.files.size() != sets.fingerprints.size()) {
    throw Error("Cannot compare: the file list has " + std::to_string(sets.files.size()) +
                " entries but the fingerprint list " + std::to_string(sets.fingerprints.size()));
  }
  if (sets.fingerprints.size() >
      static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw Error("Cannot compare more than 2147483647 files in one run");
  }
  // A negative Difference (the settings store corrects it, a caller might not) admits no mean
  // distance, so no file has a candidate; the progress steps are still made.
  Settings effective = settings;
  effective.Difference = std::max(settings.Difference, 0);
  const bool any_candidate = settings.Difference >= 0;
  ParallelWork work(threads);
  const PositionSearch search(sets, effective, work);
  BlockPlan plan = PlanBlocks(any_candidate ? search.position_count() : 0);

  status.StartStep(Step::kComparing);
  SearchBlocks(status, search, plan, contents, work, sets.pairs);
  if (settings.TolerantMatching && any_candidate) {
    FindTolerantPairs(status, sets, effective, work);
    if (settings.TolerantCrops) FindCropPairs(status, sets, effective, work);
  }
}

}  // namespace duovex
