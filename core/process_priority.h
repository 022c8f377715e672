#pragma once

namespace duovex {

// 0 idle (nice 19), 1 normal (nice 0), 2 high (nice -10); other indexes change nothing.
// A refusal (raising priority needs privileges) is ignored.
void ApplyProcessPriority(int priority_index);

// Linux keeps a nice value per thread, and a worker thread keeps the one it was started with;
// these carry the window thread's value over to the workers.
int CurrentThreadNice();
// Gives the calling thread `nice_value` unless it has it already; a refusal is ignored.
void ApplyThreadNice(int nice_value);

}  // namespace duovex
