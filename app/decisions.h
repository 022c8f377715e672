#pragma once
// The person's decisions in a running program: read once, honoured by every run, changed from
// the window's buttons or the command line, written back to Data/Decisions after each change.
// Every function here runs under the Data/ lock the application (or DecisionsFile) holds.

#include <cstdint>
#include <string>
#include <vector>

#include "app/application.h"
#include "db/database_lock.h"
#include "decisions/decision_book.h"
#include "decisions/decision_file.h"

namespace duovex {

std::string DecisionsPath(const std::string& data_folder);

// "212 pairs hidden by your decisions" (one pair: "1 pair hidden by your decisions").
std::string HiddenByDecisionsText(long long pairs);

// The decisions, read from Data/Decisions on the first call of the process; the file's warnings
// (damaged lines, a newer version) go to the operations log then, once, and stay in
// DecisionState::warnings.
DecisionBook& LoadedDecisions(Application& app);

// Between the comparison and the results phase: with decisions, the pairs they cover leave the
// pair list for WorkingSets::decided_pairs, or stay marked (PairEntry::decided) while
// DecisionState::show_decided is on; the counts go to RunCounts and the operations log. Without
// decisions nothing is read or hashed. Content hashes are computed only for files of a size some
// decision names, each once.
void ApplyDecisions(Application& app);
// The same without the log line (the list made anew at another limit is not a run); the counts
// of RunCounts are those of this list.
void SplitDecidedPairs(Application& app);
// For each pair of the list, the decision that covers it now (PairEntry::decided values); empty
// when no decision can matter to the list.
std::vector<std::uint8_t> MarkDecidedPairs(Application& app);

// The paths the decisions show follow their files: a decided file whose stored path no longer
// holds a file of its size, while a listed file of the run (in a pair shown or hidden by a
// decision) has its content digest, is shown at that file's path from now on (the run's path
// that sorts first, when several copies are listed). Only the informative path changes, so the
// file's format stays as it was; saved when anything changed (not over a file of a newer
// version). Returns how many paths changed. Reads the decisions when they are not loaded yet.
int FollowDecidedFiles(Application& app);

// Writes the book to Data/Decisions (refused for a file of a newer version). Throws Error.
void SaveDecisions(Application& app);

// A decision on files by path; returns its id (an existing one when it was already decided).
// Saved at once. Throws Error (see NewDecision).
std::int64_t DecideOnFiles(Application& app, DecisionKind kind,
                           const std::vector<std::string>& paths);

// The command line's edits of a Data folder's decisions without opening the database: takes the
// Data/ lock, reads the file, and writes it back on Save.
class DecisionsFile {
 public:
  // Throws Error when another Duovex process holds the lock.
  explicit DecisionsFile(const std::string& data_folder);

  DecisionBook& book() { return read_.book; }
  const std::vector<std::string>& warnings() const { return read_.warnings; }
  // A decision on files by path (see NewDecision), saved at once; `added` says whether it is new
  // or was already there under the returned id.
  std::int64_t Decide(DecisionKind kind, const std::vector<std::string>& paths, bool& added);
  // Throws Error for a file of a newer version, IoError when it cannot be written.
  void Save();

 private:
  DatabaseLock lock_;
  std::string path_;
  DecisionsRead read_;
};

// Decisions for another machine: the book in the same format to `path`; and back, merged under
// new ids (a decision already known is not added twice).
void ExportDecisions(const DecisionBook& book, const std::string& path);
MergeCounts ImportDecisions(DecisionBook& book, const std::string& path,
                            std::vector<std::string>& warnings);

}  // namespace duovex
