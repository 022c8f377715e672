#pragma once
// The start command ("Start process"): discards the old working sets, locks the window, runs
// the four phases with their gauges and log lines, and unlocks on every path.

#include "app/application.h"

namespace duovex {

enum class RunOutcome { kCompleted, kStopped, kFailed };

// The start command's run (the window's BitBtn9Click calls it). A phase that fails is reported
// through the toolkit's error report; a run stopped through Status::RequestCancel logs ": Process
// Stopped". Either way the lock is lifted and the database keeps what was fingerprinted.
RunOutcome RunScan(Application& app);

// Steps shared with the results-file loader.
void DiscardWorkingSets(Application& app);  // also clears the viewer and the result list
void SetUiLock(Application& app);           // disables BitBtn9, zeroes Gauge1..4, locks pages
void LiftUiLock(Application& app);          // enables TabSheet1, TabSheet6, TabSheet4, BitBtn9

}  // namespace duovex
