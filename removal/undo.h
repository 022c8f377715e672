#pragma once
// Undo of removals from the removal journal: brings the files of the last removal action (or
// of every action still restorable) back from the garbage folder or the trash to where they
// were. A file comes back with its bytes checked against the journal's hash and never replaces
// a file: when its old path is taken it is restored beside it as <base>_0<ext>, <base>_1<ext>,
// ... and the outcome says so. A garbage file renamed where it lies is found by its size and
// hash. A file no longer where it went is reported while the others are still restored, and an
// erased file is reported as one that cannot come back. Every file an undo settles gets a
// journal line, so the next undo goes on with the action before. The database is not touched:
// it kept the records of the removed files, so a file restored to its own path is found there
// unchanged.

#include <cstdint>
#include <string>
#include <vector>

namespace duovex {

struct UndoOutcome {
  std::vector<std::int64_t> actions;  // the actions undone, newest first; empty: nothing to undo
  std::vector<std::string> lines;     // one per file: what happened to it
  std::vector<std::string> warnings;  // damaged journal lines, a journal that cannot be written
  std::vector<std::string> restored_paths;  // where each restored file is now
  int restored = 0;
  int failed = 0;  // files not restored (erased, missing, changed, or the move failed)

  // The lines and warnings as one text; "Nothing to undo." when no action was undone.
  std::string Text() const;
};

// all: every action that still has a file to restore, newest first; otherwise the newest such
// action. Throws IoError when the journal exists but cannot be read.
UndoOutcome UndoRemovals(const std::string& journal_path, bool all);

// The number of the action an undo would take back now (the newest with a file still to
// settle, a removal cut short included), 0 when none; reads the journal without writing it.
// Throws IoError as UndoRemovals does.
std::int64_t NewestRestorableAction(const std::string& journal_path);

}  // namespace duovex
