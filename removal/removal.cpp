#include "removal/removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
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

std::optional<std::string> RemovalAction::Remove(const std::string& path) {
  if (IsProtected(path)) return path + " lies in a protected folder and is not removed.";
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
  }

  // Success is judged by the file being gone afterwards, not by the call's result: a file that
  // is already gone counts as removed, one still there does not.
  int error = 0;
  switch (method_) {
    case RemovalMethod::kGarbage:
      error = MoveToGarbage(path, settings_.Garbage, record.destination);
      break;
    case RemovalMethod::kTrash: error = MoveToTrash(path, setup_.trash, record.destination); break;
    case RemovalMethod::kErased:
      if (::unlink(path.c_str()) != 0) error = errno;
      break;
  }
  if (StillThere(path)) {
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
  // Gone without a move of ours (removed meanwhile by someone else): nothing to bring back.
  if (error != 0) record.destination.clear();
  if (!journal || (record.destination.empty() && method_ != RemovalMethod::kErased)) {
    return std::nullopt;
  }
  try {
    if (action_ == 0) {
      const JournalContent content = ReadRemovalJournal(setup_.journal_path);
      for (const std::string& warning : content.warnings) status_.Log(": " + warning);
      action_ = content.last_action + 1;
    }
    record.action = action_;
    record.time = LocalTimeText();
    AppendRemoval(setup_.journal_path, record);
  } catch (const Error& failure) {
    status_.Log(std::string(": ") + failure.what());
  }
  return std::nullopt;
}

}  // namespace duovex
