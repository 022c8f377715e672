#pragma once
// The largest single request that reached operator new in this test program, so a test can
// show that a count read from a hostile file was never used to size an allocation.

#include <cstddef>

namespace duovex::test {

void ResetLargestAllocation();
std::size_t LargestAllocation();

}  // namespace duovex::test
