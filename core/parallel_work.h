#pragma once
// The threads a run's heavy phases work on: one pool on oneTBB, sized by the one thread-count
// policy (ThreadCount), and the three ways the engine uses it: parts of a range at once, two
// halves at once, and blocks worked ahead on the pool while the calling thread takes their
// results in block order and keeps the front end alive. With one thread nothing leaves the
// calling thread: every form runs its work there, in order.
//
// Work handed to the pool is marked for ThreadSanitizer (core/thread_handoff.h): what the
// calling thread wrote before is seen by the tasks, and what the tasks wrote is seen by the
// calling thread once the call (or the wait for a block) returns.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace duovex {

class ParallelWork {
 public:
  // threads >= 1 (values below count as 1); see ThreadCount for the setting's value.
  explicit ParallelWork(int threads);
  ~ParallelWork();
  ParallelWork(const ParallelWork&) = delete;
  ParallelWork& operator=(const ParallelWork&) = delete;

  int threads() const { return threads_; }

  // Calls work(begin, end) for parts covering 0..count - 1, at once on up to threads() threads
  // (the calling thread among them), and returns when all are done. Parts hold at least
  // min_part items (but the last); the order of the parts is unspecified, so each part must
  // write only its own results. The first exception thrown by a part is rethrown here.
  void ForEachPart(std::size_t count, std::size_t min_part,
                   const std::function<void(std::size_t begin, std::size_t end)>& work);

  // Runs first and second, perhaps at once, and returns when both are done. May be called from
  // inside either (the halves of a divide and conquer); rethrows an exception of either.
  void Both(const std::function<void()>& first, const std::function<void()>& second);

  // Queues task to run on one of the pool's threads, never the calling one (with one thread
  // as well: a pool thread is kept for queued tasks). The task must catch its own exceptions
  // and signal its own completion; what the queueing thread wrote before is seen by it.
  void Enqueue(std::function<void()> task);

  struct Pool;

 private:
  int threads_ = 1;
  std::unique_ptr<Pool> pool_;
};

// Blocks 0..count - 1 examined ahead on the pool while the calling thread takes them in order.
// examine(block, worker) runs each block once, on worker 0..workers() - 1; one worker examines
// its blocks in ascending order (so a worker's state may rely on that). The calling thread
// calls WaitFor(0), WaitFor(1), ... and may use a block's results once WaitFor returns.
// With one thread WaitFor(b) examines block b itself, on worker 0.
class OrderedBlocks {
 public:
  using Examine = std::function<void(std::size_t block, std::size_t worker)>;
  OrderedBlocks(ParallelWork& work, std::size_t count, Examine examine);
  // Blocks not yet started are skipped; those running are waited for, so no task outlives the
  // state examine refers to.
  ~OrderedBlocks();
  OrderedBlocks(const OrderedBlocks&) = delete;
  OrderedBlocks& operator=(const OrderedBlocks&) = delete;

  // The workers that count blocks get on work: 1 when the calling thread examines them.
  static std::size_t WorkersFor(const ParallelWork& work, std::size_t count);
  std::size_t workers() const { return workers_; }
  bool on_calling_thread() const { return shared_ == nullptr; }
  // Returns once block is examined, calling idle about every 20 ms until then; rethrows what
  // examine threw for it. Blocks must be waited for in ascending order.
  void WaitFor(std::size_t block, const std::function<void()>& idle);

  struct Shared;

 private:
  Examine examine_;
  std::size_t count_ = 0;
  std::size_t workers_ = 1;
  std::shared_ptr<Shared> shared_;  // null when the calling thread examines
};

}  // namespace duovex
