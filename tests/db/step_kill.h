#pragma once
// Playing a kill at a chosen step of a save. The save runs in a child process, which an
// observer ends with _exit after the chosen step: no destructor and no clean-up runs, as under
// SIGKILL, so the folder is left exactly as a kill at that point would leave it.

#include <functional>
#include <string>
#include <vector>

#include "db/file_steps.h"

namespace duovex::test {

struct StepSeen {
  FileStep step;
  std::string path;
};

// Records every step, stopping nothing.
class StepRecorder : public FileStepObserver {
 public:
  void StepDone(FileStep step, const std::string& path) override { steps.push_back({step, path}); }
  std::vector<StepSeen> steps;
};

// Ends the process right after step number `kill_after` (counted from 1).
class KillAfterStep : public FileStepObserver {
 public:
  explicit KillAfterStep(int kill_after) : kill_after_(kill_after) {}
  void StepDone(FileStep step, const std::string& path) override;

 private:
  int kill_after_;
  int seen_ = 0;
};

// Ends the child process as a kill would (no destructor runs), in a way RunInChild tells apart.
[[noreturn]] void EndAsKilled();

enum class ChildEnd { kKilled, kReturned, kThrew, kCrashed };

// Runs `body` in a forked child and tells how it ended: kKilled when a KillAfterStep ended it.
ChildEnd RunInChild(const std::function<void()>& body);

// "write of /tmp/.../Data/DBase.nmb.new", for failure messages.
std::string Describe(const StepSeen& step);

}  // namespace duovex::test
