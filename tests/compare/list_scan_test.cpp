#include "compare/list_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compare/mean_index.h"

namespace duovex {
namespace {

struct ScanFixture {
  std::vector<std::int32_t> positions;
  std::vector<std::uint32_t> means;
  std::vector<std::uint32_t> screens;
  ListScanArrays arrays() const {
    return {.positions = positions.data(), .means = means.data(), .screens = screens.data()};
  }
};

// Entries close to the query on every test, so that each one is decided by a narrow margin:
// means a few units either side of Difference, balances a little either side of the limit, now
// and then no balances or the query's own size hash. Past end the arrays hold entries that would
// all pass, as the next list in the index may.
ScanFixture RandomList(std::mt19937& random, std::int32_t end, const ListScanQuery& query) {
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  ScanFixture list;
  std::int32_t position = query.after - 6;
  for (std::int32_t k = 0; k < end + static_cast<std::int32_t>(kScanPadding); ++k) {
    const bool past_end = k >= end;
    position += past_end ? 0 : uniform(1, 2);
    list.positions.push_back(past_end ? query.after + 1 : position);
    const auto mean = [&](int shift) {
      return static_cast<std::int32_t>(query.means >> shift & 0xFF) +
             (past_end ? 0 : uniform(-6, 6));
    };
    list.means.push_back(PackMeans(std::clamp(mean(0), 0, 255), std::clamp(mean(8), 0, 255),
                                   std::clamp(mean(16), 0, 255)));
    const auto balance = [&](int shift) {
      const std::uint32_t own = query.screen >> shift & 0xFFF;
      if (own == kNoBalance) return static_cast<std::uint32_t>(uniform(0, 2400));
      const auto limit = static_cast<std::int32_t>(query.balance_limit);
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(own) +
                                        (past_end ? 0 : uniform(-limit - 2, limit + 2)));
    };
    const std::uint32_t hash = uniform(0, 5) == 0 || past_end
                                   ? query.screen >> 24
                                   : static_cast<std::uint32_t>(uniform(0, 255));
    list.screens.push_back(uniform(0, 9) == 0 ? MakeScreen(kNoBalance, kNoBalance, hash)
                                              : MakeScreen(balance(0), balance(12), hash));
  }
  return list;
}

// Four lanes at a time must pick exactly the entries the one-at-a-time test picks, in order, for
// lists of every length modulo four, windows that begin and end inside a group of lanes, and
// starts part-way into the list; it must neither report nor depend on entries past the end.
TEST(ListScan, PicksTheEntriesTheScalarTestPicks) {
  constexpr std::uint32_t kSeed = 4242;
  std::mt19937 random(kSeed);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE("seed " + std::to_string(kSeed) + " trial " + std::to_string(trial));
    ListScanQuery query;
    query.after = 100;
    query.before = query.after + uniform(1, 30);
    query.means = PackMeans(uniform(0, 255), uniform(0, 255), uniform(0, 255));
    query.difference = uniform(0, 12);
    query.balance_limit = static_cast<std::uint32_t>(uniform(0, 60));
    const auto own_hash = static_cast<std::uint32_t>(uniform(0, 255));
    query.screen = trial % 7 == 0
                       ? MakeScreen(kNoBalance, kNoBalance, own_hash)
                       : MakeScreen(static_cast<std::uint32_t>(uniform(70, 2300)),
                                    static_cast<std::uint32_t>(uniform(70, 2300)), own_hash);
    const std::int32_t end = uniform(0, 17);
    const std::int32_t begin = uniform(0, end);
    const ScanFixture list = RandomList(random, end, query);

    std::vector<std::int32_t> expected = {-7};
    for (std::int32_t k = begin; k < end; ++k) {
      if (EntryPasses(list.arrays(), k, query)) expected.push_back(k);
    }
    std::vector<std::int32_t> out(1 + static_cast<std::size_t>(end - begin) + 4, -1);
    out[0] = -7;  // what earlier lists found stays
    const std::size_t count = ScanList(list.arrays(), begin, end, query, out.data(), 1);
    out.resize(count);
    ASSERT_EQ(out, expected);
  }
}

// Each test on its own, at its edge: the window bounds are exclusive, the mean distance and the
// balance limit inclusive, and missing balances or an equal size hash open whatever the
// balances say.
TEST(ListScan, EdgesOfEachTest) {
  struct Case {
    const char* name;
    std::int32_t position;
    std::uint32_t means;
    std::uint32_t screen;
    bool passes;
  };
  const std::uint32_t own_means = PackMeans(100, 100, 100);
  const std::uint32_t own_screen = MakeScreen(1000, 2000, 0x5A);
  const Case cases[] = {
      {"inside", 15, own_means, own_screen, true},
      {"at after", 10, own_means, own_screen, false},
      {"at before", 20, own_means, own_screen, false},
      {"distance at Difference", 15, PackMeans(103, 98, 101), own_screen, true},
      {"distance past Difference", 15, PackMeans(103, 98, 102), own_screen, false},
      {"one channel far", 15, PackMeans(100, 100, 107), own_screen, false},
      {"balances at the limit", 15, own_means, MakeScreen(1030, 1970, 1), true},
      {"left-right past the limit", 15, own_means, MakeScreen(1031, 2000, 1), false},
      {"left-right past the limit below", 15, own_means, MakeScreen(969, 2000, 1), false},
      {"top-bottom past the limit", 15, own_means, MakeScreen(1000, 2031, 1), false},
      {"no balances", 15, own_means, MakeScreen(kNoBalance, kNoBalance, 1), true},
      {"same size hash", 15, own_means, MakeScreen(100, 100, 0x5A), true},
  };
  const ListScanQuery query{.after = 10,
                            .before = 20,
                            .means = own_means,
                            .difference = 6,
                            .screen = own_screen,
                            .balance_limit = 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanFixture list;
    list.positions = {c.position, 0, 0, 0};
    list.means = {c.means, 0, 0, 0};
    list.screens = {c.screen, 0, 0, 0};
    std::vector<std::int32_t> out(5);
    EXPECT_EQ(ScanList(list.arrays(), 0, 1, query, out.data(), 0), c.passes ? 1u : 0u);
    EXPECT_EQ(EntryPasses(list.arrays(), 0, query), c.passes);
  }
  // A current file without balances is open to every entry's.
  ScanFixture list;
  list.positions = {15, 0, 0, 0};
  list.means = {own_means, 0, 0, 0};
  list.screens = {MakeScreen(3000, 3000, 1), 0, 0, 0};
  ListScanQuery without = query;
  without.screen = MakeScreen(kNoBalance, kNoBalance, 0x5A);
  std::vector<std::int32_t> out(5);
  EXPECT_EQ(ScanList(list.arrays(), 0, 1, without, out.data(), 0), 1u);
}

}  // namespace
}  // namespace duovex
