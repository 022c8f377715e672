#pragma once
// The start command ("Start process"): discards the old working sets, runs the four phases with
// their progress and log lines, and reports the run busy from its start to its end on every
// path.

#include "app/application.h"

namespace duovex {

// The start command's run. A phase that fails is reported through the observer's Failed; a run
// stopped through Status::RequestCancel logs ": Process Stopped". Either way the run ends with
// RunEnded and Idle, and the database keeps what was fingerprinted.
RunOutcome RunScan(Application& app);

// Steps shared with the results-file loader.
void DiscardWorkingSets(Application& app);  // also clears the viewer and the result list
void ResetRunProgress(Application& app);    // the four phases back to 0

}  // namespace duovex
