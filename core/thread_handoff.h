#pragma once
// oneTBB's scheduler passes a queued task to a worker thread through its own code, which a
// ThreadSanitizer build does not instrument: without a mark, everything the queueing thread
// wrote for the task looks unordered with the worker's reads. These two calls mark the hand-off
// (release before queueing, acquire when the task starts) in such a build and are empty in
// every other build.

#if defined(__SANITIZE_THREAD__)
#define DUOVEX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DUOVEX_THREAD_SANITIZER 1
#endif
#endif

#ifdef DUOVEX_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace duovex {

// Called by the queueing thread, after it has written what the task reads.
inline void MarkHandOff([[maybe_unused]] void* token) {
#ifdef DUOVEX_THREAD_SANITIZER
  __tsan_release(token);
#endif
}

// Called by the worker first thing in the task, with the same token.
inline void TakeHandOff([[maybe_unused]] void* token) {
#ifdef DUOVEX_THREAD_SANITIZER
  __tsan_acquire(token);
#endif
}

}  // namespace duovex
