#include "cli/stop_signal.h"

#include <atomic>
#include <csignal>

namespace duovex::cli {
namespace {

// A signal handler can reach nothing but process-wide objects, so these two are the one
// exception to the rule of no mutable globals. Both are lock-free atomics, which makes
// touching them from the handler async-signal-safe (as is RequestCancel, an atomic store).
std::atomic<Status*> g_status{nullptr};
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<Status*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction g_previous {};

void OnInterrupt(int) {
  g_interrupted.store(true);
  if (Status* status = g_status.load()) status->RequestCancel();
}

}  // namespace

StopOnInterrupt::StopOnInterrupt(Status& status) {
  g_interrupted.store(false);
  g_status.store(&status);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: a read or write interrupted by Ctrl-C resumes instead of failing with EINTR,
  // so the stop is always seen at the engine's own checkpoints.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &g_previous);
}

StopOnInterrupt::~StopOnInterrupt() {
  sigaction(SIGINT, &g_previous, nullptr);
  g_status.store(nullptr);
}

bool StopOnInterrupt::Interrupted() const { return g_interrupted.load(); }

}  // namespace duovex::cli
