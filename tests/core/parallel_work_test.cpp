// The parallel helper: every item and block exactly once, on no more threads than asked for
// (with one, on the calling thread alone), blocks taken in order while the caller stays
// responsive, errors brought back to the caller, and no task left running past its owner.

#include "core/parallel_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace duovex {
namespace {

// One row of the table: the threads asked for, the number of items, and the smallest part worth
// handing out.
struct PartCase {
  int threads;
  std::size_t count;
  std::size_t min_part;
};

class ForEachPartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(ForEachPartTest, CoversEveryItemOnceOnAtMostTheThreadsAskedFor) {
  const PartCase row = GetParam();
  ParallelWork work(row.threads);
  // Plain ints without a lock, which is sound as long as no two parts overlap; an item covered
  // twice would show as 2, a missed one as 0.
  std::vector<int> hits(row.count);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  work.ForEachPart(row.count, row.min_part, [&](std::size_t begin, std::size_t end) {
    ASSERT_LE(begin, end);
    for (std::size_t i = begin; i < end; ++i) ++hits[i];
    // Parts may end at the same time on several threads, and the set is shared by them all.
    const std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
  });
  EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }));
  // A request for 0 threads counts as one, the calling thread.
  EXPECT_LE(threads.size(), static_cast<std::size_t>(std::max(row.threads, 1)));
  // With no items the body need not run, so the set may be empty and says nothing about the
  // thread.
  if (row.threads <= 1 && row.count > 0) {
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
  }
}

// The rows include the edges: no threads, no items, a single item, fewer items than the smallest
// part (50 against 1000), and 997 items, which do not divide evenly among 16 threads.
INSTANTIATE_TEST_SUITE_P(Table, ForEachPartTest,
                         ::testing::Values(PartCase{.threads = 1, .count = 10000, .min_part = 10},
                                           PartCase{.threads = 0, .count = 100, .min_part = 1},
                                           PartCase{.threads = 4, .count = 0, .min_part = 1},
                                           PartCase{.threads = 4, .count = 1, .min_part = 1},
                                           PartCase{.threads = 4, .count = 100000, .min_part = 7},
                                           PartCase{.threads = 3, .count = 50, .min_part = 1000},
                                           PartCase{.threads = 16, .count = 997, .min_part = 1}));

TEST(ParallelWork, APartsErrorReachesTheCallerAfterTheOtherParts) {
  ParallelWork work(4);
  std::atomic<int> done{0};
  EXPECT_THROW(work.ForEachPart(64, 1,
                                [&](std::size_t begin, std::size_t) {
                                  // Exactly one part begins at item 0, so exactly one throws.
                                  if (begin == 0) throw std::runtime_error("part");
                                  // The throwing part never gets here. 64 items on four threads
                                  // are split into 16 parts, which leaves a count of 15.
                                  ++done;
                                }),
               std::runtime_error);
  // Every other part ran to its end before the call returned.
  EXPECT_EQ(done.load(), 15);
}

TEST(ParallelWork, BothRunsBothHalvesHoweverDeeplyTheySplit) {
  for (const int threads : {1, 2, 5}) {
    ParallelWork work(threads);
    // 1024 leaves, so halving reaches single items after ten levels.
    std::vector<int> leaves(1 << 10);
    // A divide and conquer ten levels deep: far more waiting halves than threads.
    const std::function<void(int, int)> split = [&](int begin, int end) {
      if (end - begin == 1) {
        ++leaves[begin];
        return;
      }
      const int middle = begin + (end - begin) / 2;
      // Both may return only when the two halves are finished: the lambdas hold references to
      // begin, middle and end in this call's frame.
      work.Both([&] { split(begin, middle); }, [&] { split(middle, end); });
    };
    split(0, static_cast<int>(leaves.size()));
    EXPECT_TRUE(std::all_of(leaves.begin(), leaves.end(), [](int h) { return h == 1; }))
        << threads << " threads";
    // The error must come out whichever half throws, so each is tried in turn.
    EXPECT_THROW(work.Both([] {}, [] { throw std::runtime_error("second"); }), std::runtime_error);
    EXPECT_THROW(work.Both([] { throw std::runtime_error("first"); }, [] {}), std::runtime_error);
  }
}

TEST(OrderedBlocks, EachWorkersBlocksAscendAndTheCallerTakesThemInOrder) {
  for (const int threads : {1, 2, 6}) {
    ParallelWork work(threads);
    constexpr std::size_t kBlocks = 300;
    // The worker number handed to the body is an index below this count, so the lists are sized by
    // it beforehand.
    const std::size_t workers = OrderedBlocks::WorkersFor(work, kBlocks);
    EXPECT_EQ(workers, static_cast<std::size_t>(threads));
    // Each worker appends to its own list only, so no lock is needed.
    std::vector<std::vector<std::size_t>> seen(workers);
    std::vector<std::size_t> results(kBlocks);
    int idle_calls = 0;
    {
      // The inner scope ends the workers before the lists are read below.
      OrderedBlocks blocks(work, kBlocks, [&](std::size_t block, std::size_t worker) {
        seen[worker].push_back(block);
        results[block] = block * 3 + 1;
      });
      EXPECT_EQ(blocks.on_calling_thread(), threads == 1);
      for (std::size_t b = 0; b < kBlocks; ++b) {
        // Once this returns, block b is finished and its result may be read, even while later
        // blocks are still being worked on.
        blocks.WaitFor(b, [&] { ++idle_calls; });
        ASSERT_EQ(results[b], b * 3 + 1);
      }
    }
    std::size_t total = 0;
    for (const auto& blocks_of_worker : seen) {
      EXPECT_TRUE(std::is_sorted(blocks_of_worker.begin(), blocks_of_worker.end()));
      total += blocks_of_worker.size();
    }
    EXPECT_EQ(total, kBlocks);
    // With one thread the caller does the blocks itself, so it never sits waiting and the idle
    // callback is not called.
    if (threads == 1) {
      EXPECT_EQ(idle_calls, 0);
    }
  }
}

TEST(OrderedBlocks, AnErrorComesBackAtItsBlockAndLeavingEarlyWaitsForTheWorkers) {
  ParallelWork work(4);
  std::atomic<int> running{0};
  std::atomic<int> examined{0};
  {
    OrderedBlocks blocks(work, 1000, [&](std::size_t block, std::size_t) {
      ++running;
      // The counter is taken down before the throw; otherwise it would stay at 1 and the check for
      // 0 at the end would fail.
      if (block == 5) {
        --running;
        throw std::runtime_error("block 5");
      }
      std::this_thread::yield();
      ++examined;
      --running;
    });
    // Block 5 may already have failed by now, but its error is held back until that block is asked
    // for.
    for (std::size_t b = 0; b < 5; ++b) blocks.WaitFor(b, [] {});
    EXPECT_THROW(blocks.WaitFor(5, [] {}), std::runtime_error);
    // Leaving now: the blocks not started are skipped, the running ones finish first.
  }
  EXPECT_EQ(running.load(), 0);
  EXPECT_LT(examined.load(), 1000);
}

TEST(OrderedBlocks, TheCallerIsKeptAliveWhileABlockTakesLong) {
  // Two threads are needed: on one, the block would run on the calling thread and spin for ever,
  // as only the idle callback sets the flag.
  ParallelWork work(2);
  std::atomic<bool> release{false};
  int idle_calls = 0;
  OrderedBlocks blocks(work, 2, [&](std::size_t, std::size_t) {
    while (!release.load()) std::this_thread::yield();
  });
  blocks.WaitFor(0, [&] {
    // The front end's turn: after a few, the block may finish.
    if (++idle_calls == 3) release.store(true);
  });
  blocks.WaitFor(1, [] {});
  // More than three calls are possible, since the worker needs a moment to see the flag and
  // finish.
  EXPECT_GE(idle_calls, 3);
}

}  // namespace
}  // namespace duovex
