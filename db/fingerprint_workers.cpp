#include "db/fingerprint_workers.h"

#include <oneapi/tbb/enumerable_thread_specific.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

#include "core/bitmap.h"
#include "core/parallel_work.h"
#include "core/process_priority.h"
#include "core/settings.h"
#include "core/thread_count.h"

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

namespace {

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
    : shared_(std::make_shared<Shared>()), work_(std::make_unique<ParallelWork>(threads)) {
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
  // The window thread takes no part in the decoding: with one thread as well a pool thread
  // decodes while it waits.
  work_->Enqueue([shared = shared_, job] { Run(*shared, *job); });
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
