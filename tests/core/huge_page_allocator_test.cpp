#include "core/huge_page_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>

namespace duovex {
namespace {

// Small and large blocks take different paths (heap, 2 MB-aligned block); both must hold what
// is written, survive growth (which frees the old block by its own path) and copying.
TEST(HugePageAllocator, BlocksOfEverySizeHoldTheirElementsThroughGrowthAndCopies) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, kHugePageBytes / 8 - 1,
                                  kHugePageBytes / 8, kHugePageBytes / 8 * 3 + 5}) {
    HugeVector<std::uint64_t> values(count);
    std::iota(values.begin(), values.end(), std::uint64_t{7});
    if (count * sizeof(std::uint64_t) >= kHugePageBytes) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHugePageBytes, 0u) << count;
    }
    values.push_back(1);  // moves to a larger block
    const HugeVector<std::uint64_t> copy = values;
    ASSERT_EQ(copy.size(), count + 1);
    EXPECT_EQ(copy.front(), 7u);
    EXPECT_EQ(copy[count - 1], 7 + count - 1);
    EXPECT_EQ(copy.back(), 1u);
  }
}

TEST(HugePageAllocator, AnImpossibleSizeThrowsInsteadOfWrapping) {
  HugePageAllocator<std::uint64_t> allocator;
  EXPECT_THROW(static_cast<void>(allocator.allocate(std::numeric_limits<std::size_t>::max() / 4)),
               std::bad_array_new_length);
}

}  // namespace
}  // namespace duovex
