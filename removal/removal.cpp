#include "removal/removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "core/error.h"
#include "core/path_parts.h"
#include "core/remote_path.h"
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
      method_(MethodOf(settings)),
      plans_(setup.plan_folder, setup.remote_facts) {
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
void RemovalAction::PreparePending(RemovalRecord& record) {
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
}

void RemovalAction::Halt(const std::string& cause) {
  halted_ = true;
  halt_cause_ = cause;
}

std::optional<std::string> RemovalAction::WritePending(RemovalRecord& record) {
  try {
    PreparePending(record);
    AppendPendingRemoval(setup_.journal_path, record);
    if (!deciding_rule_.empty()) {
      AppendDecision(setup_.journal_path, {.action = record.action,
                                           .time = record.time,
                                           .original = record.original,
                                           .rule = deciding_rule_});
    }
  } catch (const Error& failure) {
    Halt(failure.what());
    return record.original + " is not removed: " + halt_cause_;
  }
  // The flush took every line written before it along.
  unflushed_ = false;
  Note(RemovalStep::kPendingWritten, record.original);
  return std::nullopt;
}

RemovalRecord RemovalAction::RecordOf(const std::string& path) const {
  RemovalRecord record;
  record.method = method_;
  record.hash = "-";
  record.original = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) record.size = info.st_size;
  // A file that cannot be read is still removed; its restore just cannot check the bytes.
  HashFileContent(path, record.hash);
  return record;
}

// The pending lines of `path` and of the files after it go to the disk in one flush. A file
// protected, or with a pending line already, is left to its own turn.
void RemovalAction::Foresee(const std::string& path, const std::string& kept,
                            const UpcomingRemovals& upcoming) {
  std::vector<std::string> pictures{path};
  // Every file of the batch is read for its hash before the first is touched: a batch of large
  // files ends early, so the caller is not kept waiting much longer than by one file.
  const auto size_of = [](const std::string& file) -> std::int64_t {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 ? info.st_size : 0;
  };
  std::int64_t bytes = size_of(path);
  if (upcoming) {
    for (std::string& next : upcoming()) {
      if (pictures.size() >= kBatchFiles || bytes >= kBatchBytes) break;
      if (next == path || IsRemotePath(next) || IsProtected(next) || foreseen_.contains(next)) {
        continue;
      }
      bytes += size_of(next);
      pictures.push_back(std::move(next));
    }
  }
  // The sidecars that will go with each picture (its kept partner is known for the first only:
  // a sidecar foreseen that stays after all is closed as kept).
  std::vector<std::string> paths;
  std::set<std::string> named(pictures.begin(), pictures.end());
  for (const std::string& picture : pictures) {
    paths.push_back(picture);
    if (!sidecar_rule_ || method_ == RemovalMethod::kErased) continue;
    for (std::string& sidecar :
         SidecarsOf(picture, picture == path ? kept : std::string(), *sidecar_rule_)) {
      if (IsProtected(sidecar) || foreseen_.contains(sidecar) || !named.insert(sidecar).second) {
        continue;
      }
      paths.push_back(std::move(sidecar));
    }
  }
  std::vector<RemovalRecord> records;
  std::string lines;
  try {
    for (const std::string& next : paths) {
      RemovalRecord record = RecordOf(next);
      PreparePending(record);
      lines += PendingLine(record);
      records.push_back(std::move(record));
    }
    AppendJournalLines(setup_.journal_path, lines, true);
  } catch (const Error& failure) {
    // Lines of the batch may have reached the journal: their files stay, and an undo finds
    // them still in place.
    Halt(failure.what());
    return;
  }
  unflushed_ = false;
  for (RemovalRecord& record : records) {
    Note(RemovalStep::kPendingWritten, record.original);
    std::string key = record.original;
    foreseen_.insert_or_assign(std::move(key), std::move(record));
  }
}

// Files foreseen but never removed (the walk was stopped, a failure changed its course) stay
// where they are: a kept line closes each pending one.
void RemovalAction::FinishBatch() {
  // Nothing batched (every action that removed nothing, or one file at a time): nothing to do,
  // and the setup is not looked at, so an action made only to ask questions may outlive it.
  if (foreseen_.empty() && !unflushed_) return;
  std::string lines;
  for (const auto& [path, record] : foreseen_) lines += KeptLine(record);
  foreseen_.clear();
  try {
    AppendJournalLines(setup_.journal_path, lines, true);
    if (lines.empty() && unflushed_) SyncRemovalJournal(setup_.journal_path);
  } catch (const Error& failure) {
    // The pending lines, already on the disk, still lead an undo to the files.
    status_.Log(std::string(": ") + failure.what());
  }
  unflushed_ = false;
}

RemovalAction::~RemovalAction() {
  FinishBatch();
  try {
    for (const std::string& sentence : FinishPlans()) status_.Log(": " + sentence);
  } catch (const Error& failure) {
    status_.Log(std::string(": ") + failure.what());
  }
}

std::vector<std::string> RemovalAction::FinishPlans() {
  std::vector<std::string> sentences;
  if (plans_.empty()) return sentences;
  if (action_ == 0) {
    const JournalContent content = ReadRemovalJournal(setup_.journal_path);
    action_ = content.last_action + 1;
  }
  const std::string time = LocalTimeText();
  const std::vector<WrittenPlan> written = plans_.Write(time, action_);
  plans_ = RemotePlans(setup_.plan_folder, setup_.remote_facts);
  std::string lines;
  for (const WrittenPlan& plan : written) {
    if (!setup_.journal_path.empty()) {
      lines += PlannedLine({.action = action_,
                            .time = time,
                            .host = plan.host,
                            .plan = plan.script,
                            .files = plan.files});
    }
    sentences.push_back("Removal plan for " + std::to_string(plan.files) + " files of host " +
                        plan.host + ": run " + plan.script + " there (" + plan.json + ").");
  }
  if (!lines.empty()) AppendJournalLines(setup_.journal_path, lines, true);
  return sentences;
}

// The line that finishes a pending one: removed when `done`, else kept.
void RemovalAction::Journal(const RemovalRecord& record, bool done, const std::string& path,
                            bool lazily) {
  try {
    AppendJournalLines(setup_.journal_path, done ? RemovalLine(record) : KeptLine(record), !lazily);
    unflushed_ = lazily;
    if (done) Note(RemovalStep::kRemovalWritten, path);
  } catch (const Error& failure) {
    // The pending line, already on the disk, still leads an undo to the file.
    status_.Log(std::string(": ") + failure.what());
  }
}

std::optional<std::string> RemovalAction::Remove(const std::string& path) {
  return Remove(path, std::string());
}

std::optional<std::string> RemovalAction::Remove(const std::string& path, const std::string& kept) {
  return Remove(path, kept, UpcomingRemovals());
}

std::optional<std::string> RemovalAction::Remove(const std::string& path, const std::string& kept,
                                                 const UpcomingRemovals& upcoming) {
  last_planned_ = false;
  // Another machine's file is never touched from here: it goes into its host's plan.
  if (IsRemotePath(path)) {
    last_not_identical_ = false;
    if (std::optional<std::string> refused = plans_.Add(path, kept)) return refused;
    last_planned_ = true;
    return path + " is a file of another machine: it goes into the removal plan of its host.";
  }
  if (IsProtected(path)) return path + " lies in a protected folder and is not removed.";
  if (IsReplacement(method_) && IsRemotePath(kept)) {
    return path + " is not replaced: its copy " + kept + " is a file of another machine.";
  }
  if (halted_) return path + " is not removed: " + halt_cause_;
  last_not_identical_ = false;
  if (IsReplacement(method_)) return Replace(path, kept);
  if (upcoming && !setup_.journal_path.empty() && !foreseen_.contains(path)) {
    Foresee(path, kept, upcoming);
    if (halted_) return path + " is not removed: " + halt_cause_;
  }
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
  record.original = path;
  // A file foreseen has its pending line on the disk: its removed line can wait for the next
  // flush, since an undo finds the file from the pending line alone.
  const auto foreseen = foreseen_.find(path);
  const bool batched = foreseen != foreseen_.end();
  if (batched) {
    record = std::move(foreseen->second);
    foreseen_.erase(foreseen);
  } else if (journal) {
    record = RecordOf(path);
    if (std::optional<std::string> refused = WritePending(record)) return refused;
  }
  struct stat info {};
  const bool known = ::lstat(path.c_str(), &info) == 0;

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
    Journal(record, !(stayed || (destination.empty() && method_ != RemovalMethod::kErased)), path,
            batched);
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
