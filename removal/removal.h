#pragma once
// One removal action (a "Delete" click, one auto delete): removes files by the settings
// (erase, garbage folder, or the desktop's trash), refuses files under a protected folder,
// checks that each file is gone afterwards. With a journal, each file's pending line is on the
// disk before the file is touched and its removed line after: a file is never removed without
// the journal knowing. The files of one action share its action number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/folder_list.h"
#include "core/settings.h"
#include "core/status.h"
#include "removal/protected_folders.h"
#include "removal/removal_journal.h"
#include "removal/system_trash.h"

namespace duovex {

// What the front end adds to the settings for a removal: where the journal is, which folders
// are protected, whose trash to use. The default (no journal, nothing protected) removes files
// exactly as before either existed.
// The steps of one file's removal, for tests that stop the process after each.
enum class RemovalStep { kPendingWritten, kFileRemoved, kRemovalWritten };

class RemovalStepObserver {
 public:
  virtual ~RemovalStepObserver() = default;
  virtual void StepDone(RemovalStep step, const std::string& path) = 0;
};

struct RemovalSetup {
  std::string journal_path;  // empty: no journal is kept
  std::vector<FolderEntry> protected_folders;
  TrashHome trash;
  RemovalStepObserver* steps = nullptr;  // tests only
};

// How files are removed under these settings: the system trash whenever UseSystemTrash is on,
// else the garbage folder with AllowGarbage on, else erased.
RemovalMethod MethodOf(const Settings& settings);

class RemovalAction {
 public:
  RemovalAction(Status& status, const Settings& settings, const RemovalSetup& setup);

  bool IsProtected(const std::string& path) const { return protected_.Covers(path); }
  bool HasProtectedFolders() const { return !protected_.empty(); }
  RemovalMethod method() const { return method_; }

  // Removes the file. nullopt when it is gone afterwards; otherwise the text naming the file and
  // the cause (the file is then still in place, or is protected and was not touched). When the
  // journal cannot be read or written before the file is touched, the file stays, the text says
  // why, and the action halts: every later file is refused untouched.
  std::optional<std::string> Remove(const std::string& path);
  // The journal failed: the caller should stop asking for removals.
  bool halted() const { return halted_; }

  int removed() const { return removed_; }
  // Where the files go, for a sentence: "to the garbage folder <folder>", "to the system trash";
  // empty when they are erased.
  std::string DestinationText() const;
  // "N files will be moved <destination>." or "N files will be erased; ...", for a question.
  std::string WillRemoveText(std::size_t files) const;
  // "N files <destination>" or "N files (erased)", for a summary.
  std::string RemovedText(std::size_t files) const;

 private:
  Status& status_;
  const Settings& settings_;
  const RemovalSetup& setup_;
  ProtectedFolders protected_;
  RemovalMethod method_;
  std::optional<std::string> WritePending(RemovalRecord& record);
  void Note(RemovalStep step, const std::string& path) const;

  std::int64_t action_ = 0;  // taken from the journal at the first removal
  int removed_ = 0;
  bool halted_ = false;
  std::string halt_cause_;
};

}  // namespace duovex
