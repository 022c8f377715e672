#include "compare/candidate_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compare/position_search.h"
#include "compare/tolerant_search.h"
#include "core/error.h"
#include "core/thread_count.h"

namespace duovex {

namespace {

constexpr int kMaxMean = 255;
// Positions per work block: large enough that the positions of a block share the index lists
// they visit (see PositionSearch::ExamineBlock), small enough that a million files still make
// more than a hundred blocks to spread over the threads.
constexpr std::int64_t kBlockPositions = 8192;
// How long the calling thread waits for a block before it lets the front end process messages.
constexpr auto kPumpWait = std::chrono::milliseconds(20);

struct Block {
  std::int32_t begin = 0;
  std::int32_t end = 0;
  std::vector<PairEntry> pairs;
  std::vector<std::size_t> unsure;  // see PositionSearch::ExamineBlock
  std::exception_ptr error;
  bool done = false;  // guarded by the search's mutex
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

// Worker threads take blocks in ascending order from a shared counter (so each thread's
// positions ascend, as its cursors need) and file their pairs in the block; the calling thread
// reports progress per chunk, keeps the window alive while it waits, and appends the blocks'
// pairs in block order, which is position order.
class ParallelSearch {
 public:
  ParallelSearch(Status& status, const PositionSearch& search, BlockPlan& plan,
                 FileContents& contents)
      : status_(status), search_(search), plan_(plan), contents_(contents) {}

  void Run(int threads, std::vector<PairEntry>& pairs) {
    std::vector<std::jthread> workers;
    // Whatever ends the run early (a stop, an error), the workers are told to stop and joined
    // before the blocks they write to go away.
    struct StopGuard {
      ParallelSearch& search;
      std::vector<std::jthread>& workers;
      ~StopGuard() {
        search.stop_.store(true);
        workers.clear();
      }
    } guard{*this, workers};
    for (int w = 0; w < threads; ++w) workers.emplace_back([this] { Work(); });

    for (int k = 0; k < kChunkCount; ++k) {
      ReportChunk(status_);
      for (std::size_t b = plan_.first_block[k]; b < plan_.first_block[k + 1]; ++b) {
        Block& block = plan_.blocks[b];
        WaitFor(block);
        if (block.error) std::rethrow_exception(block.error);
        AppendSettled(status_, contents_, block.pairs, block.unsure, pairs);
        std::vector<PairEntry>().swap(block.pairs);
        std::vector<std::size_t>().swap(block.unsure);
      }
    }
  }

 private:
  void Work() {
    PositionSearch::ThreadState state = search_.NewThreadState();
    while (!stop_.load(std::memory_order_relaxed)) {
      const std::size_t b = next_block_.fetch_add(1);
      if (b >= plan_.blocks.size()) return;
      Block& block = plan_.blocks[b];
      std::vector<PairEntry> pairs;
      std::vector<std::size_t> unsure;
      std::exception_ptr error;
      try {
        search_.ExamineBlock(block.begin, block.end, state, pairs, unsure);
      } catch (...) {
        error = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        block.pairs = std::move(pairs);
        block.unsure = std::move(unsure);
        block.error = error;
        block.done = true;
      }
      done_.notify_one();
    }
  }

  void WaitFor(const Block& block) {
    std::unique_lock lock(mutex_);
    while (!done_.wait_for(lock, kPumpWait, [&] { return block.done; })) {
      lock.unlock();
      status_.ProcessMessages();
      lock.lock();
    }
  }

  Status& status_;
  const PositionSearch& search_;
  BlockPlan& plan_;
  FileContents& contents_;
  std::atomic<std::size_t> next_block_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable done_;
};

// One thread: the same blocks in order on the calling thread, pumping messages after each.
void RunOnCallingThread(Status& status, const PositionSearch& search, const BlockPlan& plan,
                        FileContents& contents, std::vector<PairEntry>& pairs) {
  PositionSearch::ThreadState state = search.NewThreadState();
  std::vector<PairEntry> found;
  std::vector<std::size_t> unsure;
  for (int k = 0; k < kChunkCount; ++k) {
    ReportChunk(status);
    for (std::size_t b = plan.first_block[k]; b < plan.first_block[k + 1]; ++b) {
      found.clear();
      unsure.clear();
      search.ExamineBlock(plan.blocks[b].begin, plan.blocks[b].end, state, found, unsure);
      AppendSettled(status, contents, found, unsure, pairs);
      status.ProcessMessages();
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
  const PositionSearch search(sets, effective, threads);
  BlockPlan plan = PlanBlocks(any_candidate ? search.position_count() : 0);

  status.StartStep(Step::kComparing);
  if (threads <= 1 || plan.blocks.size() <= 1) {
    RunOnCallingThread(status, search, plan, contents, sets.pairs);
  } else {
    const int workers = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(threads), plan.blocks.size()));
    ParallelSearch(status, search, plan, contents).Run(workers, sets.pairs);
  }
  if (settings.TolerantMatching && any_candidate) FindTolerantPairs(status, sets, effective);
}

}  // namespace duovex
