#include "removal/removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "core/path_parts.h"
#include "removal/content_hash.h"
#include "removal/garbage.h"
#include "removal/garbage_structure.h"
#include "removal/local_time.h"
#include "removal/removal_texts.h"
#include "removal/replacement.h"

namespace duovex {
namespace {

bool StillThere(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string JoinedPath(const std::string& folder, const std::string& relative) {
  return folder.empty() || folder.back() == '/' ? folder + relative : folder + "/" + relative;
}

}  // namespace

RemovalMethod MethodOf(const Settings& settings) {
  switch (settings.ReplaceWith) {
    case 1: return RemovalMethod::kReflink;
    case 2: return RemovalMethod::kHardLink;
    case 3: return RemovalMethod::kSymLink;
    default: break;
  }
  // A ticked trash box wins over an unticked garbage box: a person who asked for the trash must
  // never find the files erased.
  if (settings.UseSystemTrash) return RemovalMethod::kTrash;
  return settings.AllowGarbage ? RemovalMethod::kGarbage : RemovalMethod::kErased;
}

RemovalAction::RemovalAction(Status& status, const Settings& settings, const RemovalSetup& setup)
    : status_(status),
      settings_(settings),
      setup_(setup),
      protected_(setup.protected_folders),
      method_(MethodOf(settings)) {
  if (settings.MoveSidecars) {
    sidecar_rule_ = SidecarRuleOf(settings.SidecarExtensions, settings.SidecarTwins);
  }
}

std::string RemovalAction::DestinationText() const {
  return RemovalDestinationText(method_, settings_.Garbage);
}

std::string RemovalAction::WillRemoveText(std::size_t files) const {
  return WillRemoveFilesText(method_, settings_.Garbage, files);
}

std::string RemovalAction::RemovedText(std::size_t files) const {
  return RemovedFilesText(method_, settings_.Garbage, files);
}

bool RemovalAction::ReportsSpace() const {
  return settings_.GarbageKeepStructure || sidecar_rule_.has_value() || IsReplacement(method_);
}

std::string RemovalAction::SpaceText() const {
  return SpaceFreedText(method_, freed_bytes_, moved_bytes_);
}

void RemovalAction::Note(RemovalStep step, const std::string& path) const {
  if (setup_.steps != nullptr) setup_.steps->StepDone(step, path);
}

std::optional<std::string> RemovalAction::PlaceInGarbage(const std::string& path) const {
  if (!settings_.GarbageKeepStructure || settings_.Garbage.empty()) return std::nullopt;
  return StructuredFolderOf(path, setup_.roots);
}

std::string RemovalAction::GarbageFolderFor(const std::string& path) const {
  const std::optional<std::string> place = PlaceInGarbage(path);
  return place ? JoinedPath(settings_.Garbage, *place) : settings_.Garbage;
}

// Where the file is meant to go, as its pending line names it: the folder an undo searches
// should the removal be cut short before its removed line.
std::optional<std::string> RemovalAction::WritePending(RemovalRecord& record) {
  try {
    if (action_ == 0) {
      const JournalContent content = ReadRemovalJournal(setup_.journal_path);
      for (const std::string& warning : content.warnings) status_.Log(": " + warning);
      action_ = content.last_action + 1;
    }
    record.action = action_;
    record.time = LocalTimeText();
    switch (method_) {
      case RemovalMethod::kGarbage:
        record.destination =
            JoinedPath(GarbageFolderFor(record.original), std::string(FileNameOf(record.original)));
        break;
      case RemovalMethod::kTrash:
        record.destination = TrashTargetOf(record.original, setup_.trash);
        break;
      default: break;  // erased: nowhere; a replacement names its kept file already
    }
    AppendPendingRemoval(setup_.journal_path, record);
    if (!deciding_rule_.empty()) {
      AppendDecision(setup_.journal_path, {.action = record.action,
                                           .time = record.time,
                                           .original = record.original,
                                           .rule = deciding_rule_});
    }
  } catch (const Error& failure) {
    halted_ = true;
    halt_cause_ = failure.what();
    return record.original + " is not removed: " + halt_cause_;
  }
  Note(RemovalStep::kPendingWritten, record.original);
  return std::nullopt;
}

// The line that finishes a pending one: removed when `done`, else kept.
void RemovalAction::Journal(const RemovalRecord& record, bool done, const std::string& path) {
  try {
    if (done) {
      AppendRemoval(setup_.journal_path, record);
      Note(RemovalStep::kRemovalWritten, path);
    } else {
      AppendKept(setup_.journal_path, record);
    }
  } catch (const Error& failure) {
    // The pending line, already on the disk, still leads an undo to the file.
    status_.Log(std::string(": ") + failure.what());
  }
}

std::optional<std::string> RemovalAction::Remove(const std::string& path) {
  return Remove(path, std::string());
}

std::optional<std::string> RemovalAction::Remove(const std::string& path, const std::string& kept) {
  if (IsProtected(path)) return path + " lies in a protected folder and is not removed.";
  if (halted_) return path + " is not removed: " + halt_cause_;
  last_not_identical_ = false;
  if (IsReplacement(method_)) return Replace(path, kept);
  std::optional<std::string> failure = RemoveOne(path);
  if (!failure) {
    ++removed_;
    if (sidecar_rule_) RemoveSidecars(path, kept);
  }
  return failure;
}

void RemovalAction::RemoveSidecars(const std::string& picture, const std::string& kept) {
  for (const std::string& sidecar : SidecarsOf(picture, kept, *sidecar_rule_)) {
    // Erasing cannot be undone, and a sidecar holds what was done to the picture rather than a
    // copy of it: it stays, whatever happens to the picture.
    if (method_ == RemovalMethod::kErased) {
      Remark(sidecar + " is kept: sidecars are moved with their picture, never erased.");
    } else if (IsProtected(sidecar) || halted_) {
      std::string remark = sidecar;
      remark += " is kept: it cannot go with ";
      remark += picture;
      Remark(remark + ".");
    } else if (std::optional<std::string> failure = RemoveOne(sidecar)) {
      Remark(*failure);
    } else {
      ++sidecars_;
    }
  }
}

void RemovalAction::Remark(std::string text) {
  status_.Log(": " + text);
  remarks_.push_back(std::move(text));
}

std::optional<std::string> RemovalAction::RemoveOne(const std::string& path) {
  const bool journal = !setup_.journal_path.empty();
  RemovalRecord record;
  record.method = method_;
  record.hash = "-";
  record.original = path;
  struct stat info {};
  const bool known = ::lstat(path.c_str(), &info) == 0;
  if (journal) {
    if (known) record.size = info.st_size;
    // A file that cannot be read is still removed; its restore just cannot check the bytes.
    HashFileContent(path, record.hash);
    if (std::optional<std::string> refused = WritePending(record)) return refused;
  }

  // Success is judged by the file being gone afterwards, not by the call's result: a file that
  // is already gone counts as removed, one still there does not.
  int error = 0;
  std::string destination;
  switch (method_) {
    case RemovalMethod::kGarbage:
      if (const std::optional<std::string> place = PlaceInGarbage(path)) {
        error = MakeGarbageFolders(settings_.Garbage, *place);
      }
      if (error == 0) error = MoveToGarbage(path, GarbageFolderFor(path), destination);
      break;
    case RemovalMethod::kTrash: error = MoveToTrash(path, setup_.trash, destination); break;
    default:
      if (::unlink(path.c_str()) != 0) error = errno;
      break;
  }
  const bool stayed = StillThere(path);
  // Gone without a move of ours (removed meanwhile by someone else): nothing to bring back.
  if (error != 0) destination.clear();
  if (!stayed) Note(RemovalStep::kFileRemoved, path);
  if (journal) {
    record.destination = destination;
    Journal(record, !(stayed || (destination.empty() && method_ != RemovalMethod::kErased)), path);
  }
  if (stayed) {
    const std::string cause = error != 0 ? SystemErrorText(error) : "the file is still there";
    switch (method_) {
      case RemovalMethod::kGarbage:
        return "Could not move " + path + " to the garbage folder " + settings_.Garbage + ": " +
               cause;
      case RemovalMethod::kTrash:
        return "Could not move " + path + " to the system trash: " + cause;
      default: break;
    }
    return "Could not delete " + path + ": " + cause;
  }
  if (known && error == 0) {
    if (method_ == RemovalMethod::kErased) {
      freed_bytes_ += FreedByReplacing(info);
    } else {
      moved_bytes_ += info.st_size;
    }
  }
  return std::nullopt;
}

std::optional<std::string> RemovalAction::Replace(const std::string& path,
                                                  const std::string& kept) {
  ReplacementCheck check;
  std::optional<std::string> refused = CheckReplacement(method_, path, kept, check);
  last_not_identical_ = check.differ;
  if (refused) return path + " is kept: " + *refused + ".";
  const bool journal = !setup_.journal_path.empty();
  RemovalRecord record;
  record.method = method_;
  record.size = check.replaced.st_size;
  record.hash = check.hash;
  record.original = path;
  record.destination = kept;
  record.replaced = ReplacedFileOf(check.replaced);
  if (journal) {
    if (std::optional<std::string> refused = WritePending(record)) return refused;
  }
  const std::string temp = ReplacementTempOf(path, action_);
  int error = MakeLinkAt(method_, kept, temp, check);
  if (error == 0) {
    Note(RemovalStep::kLinkMade, path);
    error = PutLinkInPlace(temp, path, check);
  }
  if (error == 0) Note(RemovalStep::kFileRemoved, path);
  if (journal) Journal(record, error == 0, path);
  if (error != 0) return path + " is kept: " + ReplacementFailureText(method_, kept, error) + ".";
  freed_bytes_ += FreedByReplacing(check.replaced);
  ++removed_;
  return std::nullopt;
}

}  // namespace duovex
