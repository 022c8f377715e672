#pragma once
// The one thread-count policy of a run: the loading phase's workers and the comparison's
// threads both follow the `Threads` setting (and with it `--threads`).

namespace duovex {

// The threads a `Threads` setting asks for: 0 is one per core the process may use, anything
// above kMaxThreads is kMaxThreads.
int ThreadCount(int threads_setting);

}  // namespace duovex
