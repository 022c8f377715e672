/*
 * Runs a callback over slices of an index range on several threads and checks the split. One test
 * counts visits per index and the number of slices for a table of sizes; the other lets slices
 * throw and counts how many were entered.
 */
#include "db/parallel_parts.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace duovex {
namespace {

struct PartsCase {
  int threads;
  std::size_t count;
  std::size_t min_part;
  std::size_t most_parts;  // the parts it may use at most
};

TEST(RunInParts, EveryItemIsWorkedOnceInContiguousParts) {
  // A minimum of 300 splits 1000 items into at most 3 parts (1000 / 300), though 8 threads are
  // allowed. 100 items still form one part, no items mean no call, and 0 threads still get the
  // work done.
  const PartsCase cases[] = {
      {.threads = 1, .count = 1000, .min_part = 1, .most_parts = 1},
      {.threads = 4, .count = 0, .min_part = 1, .most_parts = 0},
      {.threads = 4, .count = 3, .min_part = 1, .most_parts = 3},
      {.threads = 4, .count = 1001, .min_part = 1, .most_parts = 4},
      {.threads = 8, .count = 1000, .min_part = 300, .most_parts = 3},
      {.threads = 8, .count = 100, .min_part = 300, .most_parts = 1},
      {.threads = 0, .count = 10, .min_part = 1, .most_parts = 1},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", count " + std::to_string(c.count));
    // Atomic counters, because parts may run at the same time.
    std::vector<std::atomic<int>> seen(c.count);
    std::atomic<std::size_t> parts = 0;
    RunInParts(c.threads, c.count, c.min_part, [&](std::size_t begin, std::size_t end) {
      EXPECT_LT(begin, end);
      ++parts;
      for (std::size_t i = begin; i < end; ++i) ++seen[i];
    });
    EXPECT_LE(parts.load(), c.most_parts);
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(seen[i].load(), 1) << i;
  }
}

TEST(RunInParts, AFailingPartIsRethrownAfterEveryPartHasEnded) {
  std::atomic<int> ended = 0;
  EXPECT_THROW(RunInParts(4, 400, 1,
                          [&](std::size_t begin, std::size_t) {
                            ++ended;
                            // The part starting at 0 succeeds and the later ones throw, so several
                            // failures must end in a single exception for the caller.
                            if (begin > 0) throw std::runtime_error("part failed");
                          }),
               std::runtime_error);
  EXPECT_EQ(ended.load(), 4);
}

}  // namespace
}  // namespace duovex
