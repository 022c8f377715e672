#include "removal/removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "core/path_parts.h"
#include "removal/content_hash.h"
#include "removal/garbage.h"
#include "removal/local_time.h"

namespace duovex {
namespace {

bool StillThere(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

RemovalMethod MethodOf(const Settings& settings) {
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
      method_(MethodOf(settings)) {}

std::string RemovalAction::DestinationText() const {
  switch (method_) {
    case RemovalMethod::kGarbage: return "to the garbage folder " + settings_.Garbage;
    case RemovalMethod::kTrash: return "to the system trash";
    case RemovalMethod::kErased: break;
  }
  return "";
}

namespace {

std::string FilesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string RemovalAction::WillRemoveText(std::size_t files) const {
  return FilesText(files) + (method_ == RemovalMethod::kErased
                                 ? " will be erased; erased files cannot be restored."
                                 : " will be moved " + DestinationText() + ".");
}

std::string RemovalAction::RemovedText(std::size_t files) const {
  return FilesText(files) +
         (method_ == RemovalMethod::kErased ? " (erased)" : " " + DestinationText());
}

void RemovalAction::Note(RemovalStep step, const std::string& path) const {
  if (setup_.steps != nullptr) setup_.steps->StepDone(step, path);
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
        record.destination = settings_.Garbage + "/" + std::string(FileNameOf(record.original));
        break;
      case RemovalMethod::kTrash:
        record.destination = TrashTargetOf(record.original, setup_.trash);
        break;
      case RemovalMethod::kErased: break;
    }
    AppendPendingRemoval(setup_.journal_path, record);
  } catch (const Error& failure) {
    halted_ = true;
    halt_cause_ = failure.what();
    return record.original + " is not removed: " + halt_cause_;
  }
  Note(RemovalStep::kPendingWritten, record.original);
  return std::nullopt;
}

std::optional<std::string> RemovalAction::Remove(const std::string& path) {
  if (IsProtected(path)) return path + " lies in a protected folder and is not removed.";
  if (halted_) return path + " is not removed: " + halt_cause_;
  const bool journal = !setup_.journal_path.empty();
  RemovalRecord record;
  record.method = method_;
  record.hash = "-";
  record.original = path;
  if (journal) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) record.size = info.st_size;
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
      error = MoveToGarbage(path, settings_.Garbage, destination);
      break;
    case RemovalMethod::kTrash: error = MoveToTrash(path, setup_.trash, destination); break;
    case RemovalMethod::kErased:
      if (::unlink(path.c_str()) != 0) error = errno;
      break;
  }
  const bool stayed = StillThere(path);
  // Gone without a move of ours (removed meanwhile by someone else): nothing to bring back.
  if (error != 0) destination.clear();
  if (!stayed) Note(RemovalStep::kFileRemoved, path);
  if (journal) {
    try {
      record.destination = destination;
      if (stayed || (destination.empty() && method_ != RemovalMethod::kErased)) {
        AppendKept(setup_.journal_path, record);
      } else {
        AppendRemoval(setup_.journal_path, record);
        Note(RemovalStep::kRemovalWritten, path);
      }
    } catch (const Error& failure) {
      // The pending line, already on the disk, still leads an undo to the file.
      status_.Log(std::string(": ") + failure.what());
    }
  }
  if (stayed) {
    const std::string cause = error != 0 ? SystemErrorText(error) : "the file is still there";
    switch (method_) {
      case RemovalMethod::kGarbage:
        return "Could not move " + path + " to the garbage folder " + settings_.Garbage + ": " +
               cause;
      case RemovalMethod::kTrash:
        return "Could not move " + path + " to the system trash: " + cause;
      case RemovalMethod::kErased: break;
    }
    return "Could not delete " + path + ": " + cause;
  }
  ++removed_;
  return std::nullopt;
}

}  // namespace duovex
