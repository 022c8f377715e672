#include "core/parallel_work.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "core/thread_handoff.h"

namespace duovex {

struct ParallelWork::Pool {
  // oneTBB starts no more threads than there are cores unless told otherwise; a thread that
  // queues work and then waits for it (OrderedBlocks, the loading phase) takes no part in it,
  // hence one more.
  explicit Pool(int threads)
      : thread_limit(tbb::global_control::max_allowed_parallelism,
                     static_cast<std::size_t>(threads) + 1),
        arena(threads, 0) {}
  tbb::global_control thread_limit;
  tbb::task_arena arena;

  // The arena does not wait for its queued tasks when it goes, so a task still queued at
  // the end (a helper that found every part taken) would outlive the work it belongs to;
  // the pool counts them and its owner waits for the last one.
  void Queued() {
    const std::lock_guard lock(mutex);
    ++pending;
  }
  void Finished() {
    const std::lock_guard lock(mutex);
    --pending;
    idle.notify_all();
  }
  void WaitIdle() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return pending == 0; });
  }
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t pending = 0;  // guarded by mutex
};

namespace {

// The task a worker runs reads the pointer it was queued with before the hand-off mark can
// order anything: oneTBB wrote that copy in its own (uninstrumented) scheduler path. This one
// read is kept out of ThreadSanitizer's sight; all that follows the mark is checked as usual.
template <typename T>
#ifdef DUOVEX_THREAD_SANITIZER
__attribute__((no_sanitize("thread"), noinline))
#endif
T* UnmarkedGet(const std::shared_ptr<T>& held) {
  return held.get();
}

// One ForEachPart call, shared by the calling thread and the tasks that help it. A task that
// starts after every part is claimed finds nothing to do and leaves without touching work.
struct PartRun {
  const std::function<void(std::size_t, std::size_t)>* work = nullptr;  // while the caller waits
  std::size_t count = 0;
  std::size_t parts = 0;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t finished = 0;  // guarded by mutex, as is error
  std::exception_ptr error;
};

void RunParts(PartRun& run) {
  for (;;) {
    const std::size_t part = run.next.fetch_add(1);
    if (part >= run.parts) return;
    std::exception_ptr error;
    try {
      (*run.work)(run.count * part / run.parts, run.count * (part + 1) / run.parts);
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard lock(run.mutex);
    if (error && !run.error) run.error = error;
    ++run.finished;
    run.changed.notify_all();
  }
}

// One Both call: the second half, run by a task or, if no task has claimed it by the time the
// first half is done, by the calling thread itself. A thread so never waits for work that
// nobody runs, however deeply the halves split.
struct HalfRun {
  const std::function<void()>* second = nullptr;  // while the caller waits
  std::atomic<bool> claimed{false};
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;  // guarded by mutex, as is error
  std::exception_ptr error;
};

void RunSecondHalf(HalfRun& run) {
  std::exception_ptr error;
  try {
    (*run.second)();
  } catch (...) {
    error = std::current_exception();
  }
  const std::lock_guard lock(run.mutex);
  run.error = error;
  run.done = true;
  run.changed.notify_all();
}

}  // namespace

ParallelWork::ParallelWork(int threads)
    : threads_(std::max(threads, 1)), pool_(std::make_unique<Pool>(threads_)) {}

ParallelWork::~ParallelWork() {
  if (pool_) pool_->WaitIdle();
}

void ParallelWork::ForEachPart(std::size_t count, std::size_t min_part,
                               const std::function<void(std::size_t, std::size_t)>& work) {
  if (count == 0) return;
  // A few parts per thread even out parts that take longer than others.
  const std::size_t parts = std::clamp<std::size_t>(count / std::max<std::size_t>(min_part, 1), 1,
                                                    static_cast<std::size_t>(threads_) * 4);
  if (threads_ <= 1 || parts <= 1) {
    work(0, count);
    return;
  }
  auto run = std::make_shared<PartRun>();
  run->work = &work;
  run->count = count;
  run->parts = parts;
  const std::size_t helpers = std::min(static_cast<std::size_t>(threads_) - 1, parts - 1);
  for (std::size_t h = 0; h < helpers; ++h) Enqueue([run] { RunParts(*run); });
  RunParts(*run);
  std::unique_lock lock(run->mutex);
  run->changed.wait(lock, [&] { return run->finished == run->parts; });
  if (run->error) std::rethrow_exception(run->error);
}

void ParallelWork::Both(const std::function<void()>& first, const std::function<void()>& second) {
  if (threads_ <= 1) {
    first();
    second();
    return;
  }
  auto run = std::make_shared<HalfRun>();
  run->second = &second;
  Enqueue([run] {
    if (!run->claimed.exchange(true)) RunSecondHalf(*run);
  });
  std::exception_ptr first_error;
  try {
    first();
  } catch (...) {
    first_error = std::current_exception();
  }
  if (!run->claimed.exchange(true)) {
    if (first_error) std::rethrow_exception(first_error);
    second();
    return;
  }
  std::unique_lock lock(run->mutex);
  run->changed.wait(lock, [&] { return run->done; });
  if (first_error) std::rethrow_exception(first_error);
  if (run->error) std::rethrow_exception(run->error);
}

namespace {

// The task oneTBB queues: what it carries is written by the queueing thread inside the
// scheduler and read by a worker, and the scheduler's own ordering is invisible to a
// ThreadSanitizer build, as is its reuse of the task's memory for the next task. The task marks
// both hand-offs at its own address: the queueing thread's writes before the worker's reads,
// and the worker's last use before the next task written there.
class QueuedTask {
 public:
  explicit QueuedTask(std::shared_ptr<std::function<void()>> held) : held_(std::move(held)) {
    MarkHandOff(&gate_);
  }
  QueuedTask(QueuedTask&& other) noexcept : held_(std::move(Taken(other).held_)) {
    MarkHandOff(&other.gate_);
    MarkHandOff(&gate_);
  }
  QueuedTask(const QueuedTask&) = delete;
  QueuedTask& operator=(const QueuedTask&) = delete;
  QueuedTask& operator=(QueuedTask&&) = delete;
  ~QueuedTask() { TakeHandOff(&gate_); }
  void operator()() const {
    TakeHandOff(const_cast<Gate*>(&gate_));
    std::function<void()>& own = *UnmarkedGet(held_);
    TakeHandOff(&own);
    own();
    MarkHandOff(const_cast<Gate*>(&gate_));
  }

 private:
  // Holds nothing; built before the other members and gone after them, so that whoever used
  // this memory before has handed it over before they are written, and the next one finds
  // them gone.
  struct Gate {
    Gate() { TakeHandOff(this); }
    ~Gate() { MarkHandOff(this); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
  };
  static QueuedTask&& Taken(QueuedTask& other) {
    TakeHandOff(&other.gate_);
    return std::move(other);
  }

  Gate gate_;
  std::shared_ptr<std::function<void()>> held_;
};

}  // namespace

void ParallelWork::Enqueue(std::function<void()> task) {
  Pool* pool = pool_.get();
  pool->Queued();
  auto held = std::make_shared<std::function<void()>>([pool, task = std::move(task)]() mutable {
    {
      // What the task holds goes before the pool hears it finished.
      std::function<void()> running = std::move(task);
      try {
        running();
      } catch (...) {
        pool->Finished();
        throw;
      }
    }
    pool->Finished();
  });
  MarkHandOff(held.get());
  pool_->arena.enqueue(QueuedTask(std::move(held)));
}

namespace {

// How long the calling thread waits for a block before it calls idle.
constexpr auto kIdleWait = std::chrono::milliseconds(20);

}  // namespace

struct OrderedBlocks::Shared {
  explicit Shared(std::size_t count) : done(count, 0) { errors.resize(count); }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> done;  // guarded by mutex, as are errors and running
  std::vector<std::exception_ptr> errors;
  std::size_t running = 0;  // tasks queued and not yet finished
};

std::size_t OrderedBlocks::WorkersFor(const ParallelWork& work, std::size_t count) {
  if (work.threads() <= 1 || count <= 1) return 1;
  return std::min<std::size_t>(static_cast<std::size_t>(work.threads()), count);
}

OrderedBlocks::OrderedBlocks(ParallelWork& work, std::size_t count, Examine examine)
    : examine_(std::move(examine)), count_(count), workers_(WorkersFor(work, count)) {
  if (workers_ <= 1) return;
  shared_ = std::make_shared<Shared>(count);
  shared_->running = workers_;
  for (std::size_t worker = 0; worker < workers_; ++worker) {
    // Each task takes the next unclaimed block until none is left, so the blocks one worker
    // examines ascend.
    work.Enqueue([shared = shared_, examine = &examine_, worker] {
      while (!shared->stopping.load(std::memory_order_relaxed)) {
        const std::size_t block = shared->next.fetch_add(1);
        if (block >= shared->done.size()) break;
        std::exception_ptr error;
        try {
          (*examine)(block, worker);
        } catch (...) {
          error = std::current_exception();
        }
        const std::lock_guard lock(shared->mutex);
        shared->errors[block] = error;
        shared->done[block] = 1;
        shared->changed.notify_all();
      }
      const std::lock_guard lock(shared->mutex);
      --shared->running;
      shared->changed.notify_all();
    });
  }
}

OrderedBlocks::~OrderedBlocks() {
  if (!shared_) return;
  shared_->stopping.store(true);
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [&] { return shared_->running == 0; });
}

void OrderedBlocks::WaitFor(std::size_t block, const std::function<void()>& idle) {
  if (block >= count_) return;
  if (!shared_) {
    examine_(block, 0);
    return;
  }
  std::unique_lock lock(shared_->mutex);
  while (!shared_->changed.wait_for(lock, kIdleWait, [&] { return shared_->done[block] != 0; })) {
    lock.unlock();
    idle();
    lock.lock();
  }
  if (shared_->errors[block]) std::rethrow_exception(shared_->errors[block]);
}

}  // namespace duovex
