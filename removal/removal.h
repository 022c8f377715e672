#pragma once
// One removal action (a "Delete" click, one auto delete): removes files by the settings
// (erase, garbage folder, or the desktop's trash), refuses files under a protected folder,
// checks that each file is gone afterwards. With a journal, each file's pending line is on the
// disk before the file is touched and its removed line after: a file is never removed without
// the journal knowing. The files of one action share its action number. A bulk removal names
// the files it means to remove next, and their pending lines go to the disk together, in one
// flush, before the first of them is touched; their removed lines are flushed with the next
// batch or when the action ends. A single removal keeps its two flushed lines.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/folder_list.h"
#include "core/settings.h"
#include "core/status.h"
#include "removal/protected_folders.h"
#include "removal/remote_keepers.h"
#include "removal/remote_plan.h"
#include "removal/removal_journal.h"
#include "removal/sidecars.h"
#include "removal/system_trash.h"

namespace duovex {

// What the front end adds to the settings for a removal: where the journal is, which folders
// are protected, whose trash to use. The default (no journal, nothing protected) removes files
// exactly as before either existed.
// The steps of one file's removal, for tests that stop the process after each.
// A replacement has one step more: its link made under the temporary name (then kFileRemoved
// is the rename over the replaced file).
enum class RemovalStep { kPendingWritten, kFileRemoved, kRemovalWritten, kLinkMade };

class RemovalStepObserver {
 public:
  virtual ~RemovalStepObserver() = default;
  virtual void StepDone(RemovalStep step, const std::string& path) = 0;
};

struct RemovalSetup {
  std::string journal_path;  // empty: no journal is kept
  std::vector<FolderEntry> protected_folders;
  TrashHome trash;
  // The scanned and new folders, below which a file keeps its place in the garbage folder when
  // GarbageKeepStructure is on.
  std::vector<std::string> roots{};
  RemovalStepObserver* steps = nullptr;  // tests only
  // Where the removal plans of other machines' files go, and what they must check of each
  // file; without them such a file is refused (it is never touched from here either way).
  std::string plan_folder{};
  const RemoteFacts* remote_facts = nullptr;
};

// How files are removed under these settings: replaced by links with ReplaceWith set, else the
// system trash whenever UseSystemTrash is on, else the garbage folder with AllowGarbage on,
// else erased.
RemovalMethod MethodOf(const Settings& settings);

// The files a bulk removal means to remove after the current one, in order, should every
// removal succeed. Asked only when the journal's next batch is written.
using UpcomingRemovals = std::function<std::vector<std::string>()>;

class RemovalAction {
 public:
  RemovalAction(Status& status, const Settings& settings, const RemovalSetup& setup);
  // Flushes the journal's lines not yet on the disk and settles the files foreseen but never
  // removed with kept lines.
  ~RemovalAction();
  RemovalAction(const RemovalAction&) = delete;
  RemovalAction& operator=(const RemovalAction&) = delete;

  bool IsProtected(const std::string& path) const { return protected_.Covers(path); }
  bool HasProtectedFolders() const { return !protected_.empty(); }
  // Whether a camera RAW and its own JPEG (one shot, two files) both stay: RawJpegDuplicates off.
  bool KeepsRawJpegPairs() const { return !settings_.RawJpegDuplicates; }
  // Whether an automatic removal of `victim` for `kept` waits on other machines' records
  // (removal/remote_keepers.h); a removal the user chose by hand does not ask.
  RemoteHold RemoteHoldFor(const std::string& victim, const std::string& kept) const {
    return RemoteHoldOf(victim, kept, settings_.RemoteKeepers);
  }
  RemovalMethod method() const { return method_; }

  // Removes the file. nullopt when it is gone afterwards; otherwise the text naming the file and
  // the cause (the file is then still in place, or is protected and was not touched). When the
  // journal cannot be read or written before the file is touched, the file stays, the text says
  // why, and the action halts: every later file is refused untouched.
  std::optional<std::string> Remove(const std::string& path);
  // The same for a file of a pair whose other file, `kept`, stays: a replacement links to it,
  // and it is never taken as a sidecar. With sidecars on, the picture's sidecars go with it
  // (each its own journal lines in this action); one that cannot go, or would be erased, stays
  // and a remark says so.
  std::optional<std::string> Remove(const std::string& path, const std::string& kept);
  // The same in a bulk removal: when `path` has no pending line yet, the pending lines of it and
  // of up to kBatchFiles - 1 of `upcoming` (fewer when they are large), with their sidecars,
  // are written with one flush. A file foreseen is removed later without a flush of its own.
  // Replacements keep their own lines per file.
  std::optional<std::string> Remove(const std::string& path, const std::string& kept,
                                    const UpcomingRemovals& upcoming);
  static constexpr std::size_t kBatchFiles = 64;
  // A batch also ends once its files hold this many bytes (each is hashed for its line).
  static constexpr std::int64_t kBatchBytes = std::int64_t{32} << 20;
  // The last Remove kept a pair under replacement because its files are not byte-identical:
  // the option's rule, not a fault (a summary lists it as a remark, not as a failure).
  bool LastNotIdentical() const { return last_not_identical_; }
  // The last Remove named another machine's file ("host:/path"), which went into its host's
  // removal plan: the text it returned says so; a remark, not a failure.
  bool LastPlanned() const { return last_planned_; }
  bool LastIsRemark() const { return last_not_identical_ || last_planned_; }
  // Writes the removal plans of the files planned so far (the destructor does it too), journals
  // them, and returns a sentence per host naming the script to run there.
  std::vector<std::string> FinishPlans();
  // The sentence of the rule that chose the next files removed ("kept: preferred folder 1 of 2"),
  // journaled after each one's pending line; empty: none is written.
  void SetDecidingRule(std::string rule) { deciding_rule_ = std::move(rule); }
  // The journal failed: the caller should stop asking for removals.
  bool halted() const { return halted_; }

  int removed() const { return removed_; }
  // Sidecars removed with their pictures (not counted in removed()).
  int sidecars() const { return sidecars_; }
  // Space on the disk the action freed: erased and replaced files' blocks (not their sizes; a
  // file another name still holds frees nothing). Moved files free nothing until the garbage
  // folder or the trash is emptied; their sizes add to moved_bytes().
  std::int64_t freed_bytes() const { return freed_bytes_; }
  std::int64_t moved_bytes() const { return moved_bytes_; }
  // "Freed 1.2 MB." with ", 3.4 MB moved to the garbage folder" where files were moved.
  std::string SpaceText() const;
  // Whether a summary tells the space freed: with any of the garbage folder's extras
  // (structure, sidecars, replacement by links) on, so summaries without them read as before.
  bool ReportsSpace() const;
  // What the summary should say besides the failures: sidecars kept or that could not go.
  const std::vector<std::string>& remarks() const { return remarks_; }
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
  std::optional<SidecarRule> sidecar_rule_;  // set when sidecars go with their pictures
  std::optional<std::string> WritePending(RemovalRecord& record);
  // The pending line's fields besides the file's own (action, time, where it is meant to go).
  void PreparePending(RemovalRecord& record);
  RemovalRecord RecordOf(const std::string& path) const;
  void Foresee(const std::string& path, const std::string& kept, const UpcomingRemovals& upcoming);
  void Halt(const std::string& cause);
  void FinishBatch();
  void Note(RemovalStep step, const std::string& path) const;
  std::optional<std::string> RemoveOne(const std::string& path);
  std::optional<std::string> Replace(const std::string& path, const std::string& kept);
  void RemoveSidecars(const std::string& picture, const std::string& kept);
  void Remark(std::string text);
  // With GarbageKeepStructure, the folder below the garbage folder where a removed file keeps
  // its place; nullopt: it goes there flat.
  std::optional<std::string> PlaceInGarbage(const std::string& path) const;
  std::string GarbageFolderFor(const std::string& path) const;
  // `lazily`: the line is flushed with the next batch, or when the action ends.
  void Journal(const RemovalRecord& record, bool done, const std::string& path,
               bool lazily = false);

  std::int64_t action_ = 0;  // taken from the journal at the first removal
  std::string deciding_rule_;
  int removed_ = 0;
  int sidecars_ = 0;
  std::int64_t freed_bytes_ = 0;
  std::int64_t moved_bytes_ = 0;
  std::vector<std::string> remarks_;
  bool halted_ = false;
  bool last_not_identical_ = false;
  bool last_planned_ = false;
  RemotePlans plans_;
  std::string halt_cause_;
  // Files whose pending lines are on the disk, not yet removed, by path.
  std::map<std::string, RemovalRecord> foreseen_;
  bool unflushed_ = false;  // lines written since the last flush
};

}  // namespace duovex
