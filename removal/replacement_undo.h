#pragma once
// Undoing a replacement: the link a replaced file became turns back into an independent file
// with the replaced file's bytes, mode and times, again made under a temporary name and renamed
// over the link, so the path is never missing.

#include <string>

#include "removal/removal_journal.h"

namespace duovex {

struct ReplacementUndo {
  Settlement kind = Settlement::kRestored;
  bool failed = false;  // the copy could not be made: nothing is settled, a later undo tries again
  std::string line;     // for the undo's outcome; empty when restored
};

// Replaces the link at the record's original path by a copy of the bytes it reaches, once they
// are the replaced file's (its hash), with the journal's mode and times. kMissing when the path
// or the file it leads to is gone, kChanged when other bytes are there (left as they are).
ReplacementUndo UndoReplacement(const RemovalRecord& replacement);

// A replacement cut short after its pending line: whether its rename happened (the path holds
// the replaced file's bytes in another inode). Removes the link its temporary name may still
// hold. The caller writes the line the journal lacks.
bool ReplacementHappened(const RemovalRecord& pending);

}  // namespace duovex
