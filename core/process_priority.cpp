#include "core/process_priority.h"

#include <sys/resource.h>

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

}  // namespace duovex
