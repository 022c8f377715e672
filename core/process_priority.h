#pragma once

namespace duovex {

// 0 idle (nice 19), 1 normal (nice 0), 2 high (nice -10); other indexes change nothing.
// A refusal (raising priority needs privileges) is ignored.
void ApplyProcessPriority(int priority_index);

}  // namespace duovex
