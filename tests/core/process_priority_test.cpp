#include "core/process_priority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace duovex {
namespace {

// Linux keeps a nice value per thread: a worker given the window thread's value has it, and
// the window thread keeps its own. Lowering a priority needs no privilege, so this runs
// anywhere.
TEST(ThreadNice, IsAppliedToTheCallingThreadOnly) {
  const int window = CurrentThreadNice();
  const int lower = std::min(window + 3, 19);
  int seen = -100;
  std::thread worker([&] {
    ApplyThreadNice(lower);
    seen = CurrentThreadNice();
    ApplyThreadNice(lower);  // already so: nothing to do
  });
  worker.join();
  EXPECT_EQ(seen, lower);
  EXPECT_EQ(CurrentThreadNice(), window);
}

}  // namespace
}  // namespace duovex
