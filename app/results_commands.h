#pragma once
// The commands of the Results page that need the whole application: saving and loading a
// results file, deleting a file of the shown pair, auto delete. Each reports an error that
// escapes it through the toolkit's error report, and the program goes on.

#include <string>

#include "app/application.h"

namespace duovex {

void BitBtn7Click(Application& app);   // "Save list to File"
// "Load list from File": replaces the working sets by those of the file, under the UI lock,
// and runs the results phase on them. A damaged file loads nothing (the database gains no
// record from it); the lock is lifted on every path.
void BitBtn8Click(Application& app);
// The "Delete" buttons and "Auto Delete": a file that could not be removed is logged, shown
// as an error, and keeps its pairs in the list.
void BitBtn5Click(Application& app);   // first panel's "Delete"
void BitBtn6Click(Application& app);   // second panel's "Delete"
// "Auto Delete". Returns the summary of what it removed, where to and what failed; empty
// unless the system trash or protected folders are in use.
std::string BitBtn11Click(Application& app);

}  // namespace duovex
