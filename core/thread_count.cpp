#include "core/thread_count.h"

#include <oneapi/tbb/info.h>

#include <algorithm>

#include "core/settings.h"

namespace duovex {

int ThreadCount(int threads_setting) {
  if (threads_setting > 0) return std::min(threads_setting, kMaxThreads);
  // oneTBB's count honours the process's CPU affinity, which a plain hardware count ignores.
  return std::clamp(tbb::info::default_concurrency(), 1, kMaxThreads);
}

}  // namespace duovex
