#include "db/fingerprint_workers.h"

#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

#include "core/bitmap.h"
#include "core/process_priority.h"
#include "core/settings.h"
#include "core/thread_count.h"
#include "core/thread_handoff.h"

namespace duovex {

struct FingerprintWorkers::Job {
  std::string path;
  // Both set by the worker under Shared::mutex, before `done`.
  std::optional<FingerprintOutcome> outcome;
  std::exception_ptr error;
  bool done = false;
};

// What the jobs share with the window thread. Held by every queued job as well, so it lives
// until the last job has run even if the phase is left in a hurry.
struct FingerprintWorkers::Shared {
  FingerprintOptions options;
  int nice_value = 0;
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  int pending = 0;
  // One bitmap per worker thread, reused from file to file.
  tbb::enumerable_thread_specific<Bitmap> scratch;
};

struct FingerprintWorkers::Pool {
  // oneTBB starts no more threads than there are cores unless told otherwise; the window
  // thread takes no part in the work, hence one more.
  explicit Pool(int threads)
      : thread_limit(tbb::global_control::max_allowed_parallelism,
                     static_cast<std::size_t>(threads) + 1),
        arena(threads, 0) {}
  tbb::global_control thread_limit;
  tbb::task_arena arena;
};

namespace {

void Run(FingerprintWorkers::Shared& shared, FingerprintWorkers::Job& job);

// The task oneTBB queues: what it carries is written by the queueing thread inside the
// scheduler and read by a worker, and the scheduler's own ordering is invisible to a
// ThreadSanitizer build, as is its reuse of the task's memory for the next one. The task marks
// both hand-offs at its own address: the queueing thread's writes before the worker's reads,
// and the worker's last use before the next task written there.
class JobTask {
 public:
  JobTask(std::shared_ptr<FingerprintWorkers::Shared> shared, FingerprintWorkers::JobPtr job)
      : shared_(std::move(shared)), job_(std::move(job)) {
    MarkHandOff(&gate_);
  }
  JobTask(JobTask&& other) noexcept
      : shared_(std::move(Taken(other).shared_)), job_(std::move(other.job_)) {
    MarkHandOff(&other.gate_);
    MarkHandOff(&gate_);
  }
  JobTask(const JobTask&) = delete;
  JobTask& operator=(const JobTask&) = delete;
  JobTask& operator=(JobTask&&) = delete;
  ~JobTask() { TakeHandOff(&gate_); }
  void operator()() const {
    TakeHandOff(const_cast<Gate*>(&gate_));
    Run(*shared_, *job_);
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
  static JobTask&& Taken(JobTask& other) {
    TakeHandOff(&other.gate_);
    return std::move(other);
  }

  Gate gate_;
  std::shared_ptr<FingerprintWorkers::Shared> shared_;
  FingerprintWorkers::JobPtr job_;
};

void Run(FingerprintWorkers::Shared& shared, FingerprintWorkers::Job& job) {
  bool skip = false;
  {
    const std::lock_guard lock(shared.mutex);
    skip = shared.stopping;
  }
  std::optional<FingerprintOutcome> outcome;
  std::exception_ptr error;
  if (!skip) {
    ApplyThreadNice(shared.nice_value);
    try {
      outcome = FingerprintFile(job.path, shared.options, shared.scratch.local());
    } catch (...) {
      error = std::current_exception();
    }
  }
  const std::lock_guard lock(shared.mutex);
  job.outcome = std::move(outcome);
  job.error = error;
  job.done = true;
  --shared.pending;
  shared.changed.notify_all();
}

}  // namespace

FingerprintWorkers::FingerprintWorkers(int threads, const FingerprintOptions& options)
    : shared_(std::make_shared<Shared>()), pool_(std::make_unique<Pool>(threads)) {
  shared_->options = options;
  shared_->nice_value = CurrentThreadNice();
}

FingerprintWorkers::~FingerprintWorkers() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->changed.wait(lock, [&] { return shared_->pending == 0; });
}

FingerprintWorkers::JobPtr FingerprintWorkers::Submit(const std::string& path) {
  auto job = std::make_shared<Job>();
  job->path = path;
  {
    const std::lock_guard lock(shared_->mutex);
    ++shared_->pending;
  }
  pool_->arena.enqueue(JobTask(shared_, job));
  return job;
}

int FingerprintWorkers::Unfinished() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->pending;
}

bool FingerprintWorkers::WaitUntilDoneOrBelow(const JobPtr& job, int unfinished,
                                              const std::function<void()>& idle) {
  std::unique_lock lock(shared_->mutex);
  const auto ready = [&] { return job->done || shared_->pending < unfinished; };
  while (!shared_->changed.wait_for(lock, std::chrono::milliseconds(100), ready)) {
    lock.unlock();
    idle();
    lock.lock();
  }
  return job->done;
}

FingerprintOutcome FingerprintWorkers::Wait(const JobPtr& job, const std::function<void()>& idle) {
  std::unique_lock lock(shared_->mutex);
  while (
      !shared_->changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return job->done; })) {
    lock.unlock();
    idle();
    lock.lock();
  }
  if (job->error) std::rethrow_exception(job->error);
  return *job->outcome;
}

int WorkerCount(int threads_setting) { return ThreadCount(threads_setting); }

}  // namespace duovex
