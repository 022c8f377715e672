/*
 * Sets and reads nice values through setpriority and getpriority, where on Linux an id of 0 means
 * the calling thread.
 */
#include "core/process_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace duovex {

void ApplyProcessPriority(int priority_index) {
  int nice_value;
  switch (priority_index) {
    case 0: nice_value = 19; break;
    case 1: nice_value = 0; break;
    case 2: nice_value = -10; break;
    default: return;
  }
  (void)setpriority(PRIO_PROCESS, 0, nice_value);
}

int CurrentThreadNice() {
  // -1 is a legal nice value as well as the error return, so only errno, cleared first, tells them
  // apart.
  errno = 0;
  const int value = getpriority(PRIO_PROCESS, 0);
  return errno == 0 ? value : 0;
}

void ApplyThreadNice(int nice_value) {
  const auto thread = static_cast<id_t>(gettid());
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, thread);
  if (errno == 0 && current == nice_value) return;
  (void)setpriority(PRIO_PROCESS, thread, nice_value);
}

}  // namespace duovex
