#pragma once
// The worker threads of the loading phase. The window thread hands them files in list order
// and takes the outcomes back in the same order, so it alone touches the database, the
// fingerprint list and the observer. The one pool of core/parallel_work.h keeps the threads; a
// job is one file.

#include <functional>
#include <memory>
#include <string>

#include "core/parallel_work.h"
#include "image/fingerprint_file.h"

namespace duovex {

class FingerprintWorkers {
 public:
  struct Job;
  struct Shared;
  using JobPtr = std::shared_ptr<Job>;

  // `threads` workers, each running at the window thread's nice value of the moment. The
  // options' pixel budget, if any, must outlive the workers.
  FingerprintWorkers(int threads, const FingerprintOptions& options);
  // Skips the jobs not yet started and waits for those that are: no worker outlives the phase.
  ~FingerprintWorkers();
  FingerprintWorkers(const FingerprintWorkers&) = delete;
  FingerprintWorkers& operator=(const FingerprintWorkers&) = delete;

  JobPtr Submit(const std::string& path);
  // Jobs submitted and not yet run to their end.
  int Unfinished() const;
  // Waits until `job` is done or fewer than `unfinished` jobs are left unfinished, calling
  // `idle` about ten times a second meanwhile; true when `job` is done. The caller hands more
  // files over on false, so the other workers go on while one decodes a large picture.
  bool WaitUntilDoneOrBelow(const JobPtr& job, int unfinished, const std::function<void()>& idle);
  // The outcome of `job`, calling `idle` about ten times a second while it is not ready (the
  // window keeps answering during a long decode). Rethrows what the job threw.
  FingerprintOutcome Wait(const JobPtr& job, const std::function<void()>& idle);

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<ParallelWork> work_;
};

// The worker count a `Threads` setting asks for: 0 is one per core (core/thread_count.h).
int WorkerCount(int threads_setting);

}  // namespace duovex
