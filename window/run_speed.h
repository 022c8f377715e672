#pragma once
// The texts beside the Process page's buttons: how fast the loading phase goes and how long it
// has left, and what the last run found. They sit apart from the current-operation label and
// the operations log, whose texts stay as they are.

#include <QString>

#include "app/pipeline.h"

namespace duovex {

// done of total files after `seconds`. Before any file is done nothing can be promised; once
// all are done, the whole phase's time and rate.
QString LoadingSpeedText(int done, int total, double seconds);
// The finished phase: all `files` in `seconds`, at the rate of the `measured` files of them that
// were timed (the clock starts at the first file done).
QString LoadingDoneText(int files, int measured, double seconds);

// "12 s", "3 min 5 s", "2 h 10 min"
QString DurationText(double seconds);

// The last run in one line: the files found, how the loading phase took them (fingerprinted,
// taken from the database, failed) and the pairs found; a stopped or failed run names how far
// it came.
QString RunSummaryText(RunOutcome outcome, const RunCounts& counts);

}  // namespace duovex
