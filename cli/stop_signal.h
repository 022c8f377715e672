#pragma once
// Ctrl-C asks the running command to stop instead of killing the process, so that the loading
// phase can save what it has fingerprinted and the database files are never cut off mid-write.

#include "core/status.h"

namespace duovex::cli {

// While it lives, SIGINT calls status.RequestCancel(). Only one may live at a time.
class StopOnInterrupt {
 public:
  explicit StopOnInterrupt(Status& status);
  ~StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  // True once SIGINT arrived, even after the command cleared its own cancel request.
  bool Interrupted() const;
};

}  // namespace duovex::cli
