/*
 * Checks that a loop of n items is cut into 101 consecutive chunks, each moving the progress gauge
 * one step, whatever n is. One parameterised test runs the whole loop against a Status and its
 * observer; a plain one pins single chunk boundaries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/status.h"
#include "tests/support/recording_observer.h"

namespace duovex {
namespace {

class ChunkedLoop : public ::testing::TestWithParam<int> {};

TEST_P(ChunkedLoop, EveryItemInExactlyOneChunkInOrderWith101Steps) {
  const int n = GetParam();
  RecordingObserver observer;
  Status status(observer);
  status.SetCurrentPhase(Phase::kComparing);
  status.SetMaximum(100);

  std::vector<int> seen;
  int chunks = 0;
  ForEachChunk(n, [&](int k, std::int64_t begin, std::int64_t end) {
    EXPECT_EQ(k, chunks);
    ++chunks;
    status.AddProgress(1);
    for (std::int64_t i = begin; i < end; ++i) seen.push_back(static_cast<int>(i));
  });
  // Empty chunks must still call back: with n = 0 the gauge would otherwise never move.
  EXPECT_EQ(chunks, 101);
  ASSERT_EQ(static_cast<int>(seen.size()), n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i);
  // The 101st step leaves the gauge at its maximum.
  EXPECT_EQ(status.Progress(), 100);
  EXPECT_EQ(observer.gauges[Phase::kComparing].progress, 100);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChunkedLoop, ::testing::Values(0, 1, 100, 101, 102, 1000));

TEST(ChunkOf, BoundariesUseTruncatingDivision) {
  EXPECT_EQ(ChunkOf(1, 100).begin, 0);
  EXPECT_EQ(ChunkOf(1, 100).end, 1);  // the single item sits in the last chunk
  EXPECT_EQ(ChunkOf(1, 0).end, 0);
  EXPECT_EQ(ChunkOf(102, 0).end, 1);
  // 102 * 100 / 101 is 100.99, cut to 100, so the last chunk holds items 100 and 101.
  EXPECT_EQ(ChunkOf(102, 100).begin, 100);
  EXPECT_EQ(ChunkOf(102, 100).end, 102);
  // Large n does not overflow.
  EXPECT_EQ(ChunkOf(2'000'000'000LL, 100).end, 2'000'000'000LL);
}

}  // namespace
}  // namespace duovex
