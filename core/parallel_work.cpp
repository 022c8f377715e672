#include "core/parallel_work.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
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
};

ParallelWork::ParallelWork(int threads)
    : threads_(std::max(threads, 1)), pool_(std::make_unique<Pool>(threads_)) {}

ParallelWork::~ParallelWork() = default;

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
  int token = 0;
  MarkHandOff(&token);
  pool_->arena.execute([&] {
    tbb::parallel_for(std::size_t{0}, parts, [&](std::size_t part) {
      TakeHandOff(&token);
      work(count * part / parts, count * (part + 1) / parts);
      MarkHandOff(&token);
    });
  });
  TakeHandOff(&token);
}

void ParallelWork::Both(const std::function<void()>& first, const std::function<void()>& second) {
  if (threads_ <= 1) {
    first();
    second();
    return;
  }
  int token = 0;
  MarkHandOff(&token);
  const auto marked = [&token](const std::function<void()>& half) {
    TakeHandOff(&token);
    half();
    MarkHandOff(&token);
  };
  // Called from inside the arena (a half that splits again), execute runs the call in place.
  pool_->arena.execute(
      [&] { tbb::parallel_invoke([&] { marked(first); }, [&] { marked(second); }); });
  TakeHandOff(&token);
}

void ParallelWork::Enqueue(std::function<void()> task) {
  auto held = std::make_shared<std::function<void()>>(std::move(task));
  MarkHandOff(held.get());
  pool_->arena.enqueue([held] {
    TakeHandOff(held.get());
    (*held)();
  });
}

namespace {

// How long the calling thread waits for a block before it calls idle.
constexpr auto kIdleWait = std::chrono::milliseconds(20);

}  // namespace

struct OrderedBlocks::Shared {
  explicit Shared(std::size_t count) : done(count, 0), errors(count) {}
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
