#pragma once
// The start-up half of a commit step (see CommitSet): a commit record left by a kill is either
// finished or undone, so that only the final names of a whole set remain.

#include <span>
#include <string>

#include "db/file_steps.h"

namespace duovex {

enum class Recovery {
  kNone,           // no record: at most stray temporaries of an unfinished save were removed
  kRolledForward,  // every member the record names was complete: the renames were finished
  kRolledBack,     // the record or a member was incomplete: the temporaries were removed
};

// `folder` ends with a separator. `members` names the set's files, whose temporaries are
// removed when no commit uses them (a save killed before its record was complete); the
// record's own list is used for the rest, so a set that gained a member in a later version is
// still finished whole. Throws IoError when a rename of a complete commit fails.
Recovery RecoverCommit(const std::string& folder, const std::string& record_name,
                       std::span<const char* const> members, FileStepObserver* steps);

}  // namespace duovex
