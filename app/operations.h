#pragma once
// The engine's operations on a running application, shared by both front ends. Each takes
// what it needs and returns its outcome or throws Error; none asks a question (confirmations
// and file boxes belong to the front end, which asks first and then calls). The window's
// handlers and the command line's commands are thin adapters over these.
// The start command itself, RunScan, lives in app/pipeline.h.

#include <cstdint>
#include <optional>
#include <string>

#include "app/application.h"
#include "bundle/bundle_import.h"
#include "results/deletion.h"

namespace duovex {

// Writes the pairs of the current result list to `path` as given (the caller adds the results
// extension where its user expects it). Throws Error when it cannot be written.
void SaveResultsList(Application& app, const std::string& path);

// Replaces the working sets by those of the results file `path`, busy (Activity::kLoadResults)
// all along, and runs the results phase on them. The whole file is checked before anything
// reaches the database, so a damaged file adds no record and leaves empty sets; Idle comes on
// every path and the error is rethrown.
void LoadResultsList(Application& app, const std::string& path);

// Removes the first (side 1) or second (side 2) file of the pair in `row` (garbage, trash or
// erase as the settings say, journaled; a file under a protected folder is refused), and every
// row whose pair holds that file; the viewer shows the row now selected. A file that could not be
// removed keeps its rows, is logged, and its failure text is returned. Throws Error for a row or a
// pair outside the lists.
std::optional<std::string> RemoveFileOfPair(Application& app, int row, int side);

// The question to ask before AutoDeletePairs: the plain one, or with the system trash or
// protected folders in use also how many files go where.
std::string AutoDeleteQuestion(Application& app);
// Auto delete: the second (worse) file of every pair, from the top of the list down; with
// protected folders the unprotected file of a pair, and a pair of two protected files stays.
// The removals form one action of the removal journal (app/safe_removal.h has the undo).
AutoDeleteResult AutoDeletePairs(Application& app);

struct DatabaseSizes {
  std::int64_t before = 0;  // bytes of the three database files
  std::int64_t after = 0;
};
// Rewrites the database without the records of files that are gone, as the phase kOptimizing,
// and reports the new size. Throws Error when the database cannot be saved (the old files stay).
DatabaseSizes OptimizeDatabase(Application& app);

// "Import fingerprints...": the bundles into the database, saved in one commit (nothing changes
// when a bundle cannot be read: Error), with the counts as a sentence for the window.
struct FingerprintImport {
  ImportReport report;
  std::string summary;
};
FingerprintImport ImportFingerprints(Application& app, const std::vector<std::string>& bundles);

}  // namespace duovex
