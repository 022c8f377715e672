#pragma once
// Removing files of similar pairs from the Results page: one file by hand, or the worse file
// of every pair (auto delete). Removed files are erased or moved to the garbage folder; the
// pairs that contain them leave the pair list and the result list together.

#include "core/settings.h"
#include "core/toolkit.h"
#include "core/working_sets.h"

namespace duovex {

// which: 1 for the selected pair's first file, 2 for its second. Removes the file (garbage or
// erase, by AllowGarbage; failures pass silently), then every row whose pair holds that file.
// The selection stays on the row after the removed one, moves up with removed rows above it,
// and falls back to the last row; with refresh set the viewer shows it (or is cleared).
// No selected row: nothing happens.
void DeleteFromPair(Toolkit& toolkit, WorkingSets& sets, const Settings& settings, int which,
                    bool refresh);

inline constexpr const char* kAutoDeleteQuestion =
    "Are you sure want to automatically process the list of similar images?";

// Auto delete after the confirmation: with the four working pages disabled, removes the second
// file of the top pair once per row the list had at the start. The pages are enabled again on
// every path and the Results page is shown. Returns false when the user did not answer Yes.
bool AutoDelete(Toolkit& toolkit, WorkingSets& sets, const Settings& settings);

}  // namespace duovex
