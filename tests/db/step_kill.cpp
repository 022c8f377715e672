/*
 * Runs a body in a forked child and turns its exit status into a ChildEnd, with KillAfterStep
 * counting steps inside the child until EndAsKilled leaves with the status that the parent reads
 * as a kill.
 */
#include "tests/db/step_kill.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace duovex::test {
namespace {

// Must differ from the two statuses below, or a kill would pass for a return or a throw.
constexpr int kKilledStatus = 77;
constexpr int kReturnedStatus = 0;
constexpr int kThrewStatus = 1;

}  // namespace

void EndAsKilled() { ::_exit(kKilledStatus); }

void KillAfterStep::StepDone(FileStep, const std::string&) {
  if (++seen_ == kill_after_) EndAsKilled();
}

ChildEnd RunInChild(const std::function<void()>& body) {
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t pid = ::fork();
  if (pid < 0) return ChildEnd::kCrashed;
  if (pid == 0) {
    int status = kReturnedStatus;
    try {
      body();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "child: %s\n", error.what());
      status = kThrewStatus;
    }
    ::_exit(status);
  }
  int status = 0;
  // A signal may interrupt the wait while the child still runs, so EINTR means wait again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return ChildEnd::kCrashed;
  switch (WEXITSTATUS(status)) {
    case kKilledStatus: return ChildEnd::kKilled;
    case kReturnedStatus: return ChildEnd::kReturned;
    case kThrewStatus: return ChildEnd::kThrew;
    default: return ChildEnd::kCrashed;
  }
}

std::string Describe(const StepSeen& step) {
  return std::string(FileStepName(step.step)) + " of " + step.path;
}

}  // namespace duovex::test
