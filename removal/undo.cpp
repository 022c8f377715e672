#include "removal/undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "core/error.h"
#include "core/path_parts.h"
#include "removal/content_hash.h"
#include "removal/file_move.h"
#include "removal/local_time.h"
#include "removal/removal_journal.h"
#include "removal/replacement_undo.h"
#include "removal/system_trash.h"

namespace duovex {
namespace {

// Numbered names tried beside a taken path before giving up.
constexpr int kNumberedNameTries = 100000;

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Moves `from` back to `original`, or beside it under the first free numbered name. 0 or errno.
int MoveBack(const std::string& from, const std::string& original, std::string& restored_to) {
  std::error_code ignored;
  std::filesystem::create_directories(FolderOf(original), ignored);
  int error = MoveWithoutReplacing(from, original);
  if (error == 0) restored_to = original;
  if (error != EEXIST) return error;
  const std::string_view extension = ExtensionOf(FileNameOf(original));
  const std::string stem = original.substr(0, original.size() - extension.size());
  for (int n = 0; n < kNumberedNameTries; ++n) {
    const std::string target = stem + "_" + std::to_string(n) + std::string(extension);
    error = MoveWithoutReplacing(from, target);
    if (error == 0) restored_to = target;
    if (error != EEXIST) return error;
  }
  return error;
}

// The one file of `folder` with the removal's size and hash that no other removal went to.
// Empty when there is none (or the bytes are unknown).
std::string FindByContent(const std::string& folder, const RemovalRecord& removal,
                          const std::set<std::string>& claimed) {
  if (removal.hash == "-" || folder.empty()) return "";
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::string path = entries->path().string();
    if (!entries->is_regular_file(error) || entries->is_symlink(error)) continue;
    if (claimed.contains(path)) continue;
    if (static_cast<std::int64_t>(entries->file_size(error)) != removal.size || error) continue;
    std::string hash;
    if (HashFileContent(path, hash) == 0 && hash == removal.hash) return path;
  }
  return "";
}

// Whether `path` holds the removal's file: the same bytes, or with unknown bytes the same size.
bool HoldsRemovedFile(const std::string& path, const RemovalRecord& removal) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || info.st_size != removal.size) return false;
  std::string hash;
  return removal.hash == "-" || (HashFileContent(path, hash) == 0 && hash == removal.hash);
}

// A removal cut short after its pending line: finds out what happened and writes the line it
// lacks, so the journal is whole again. The file still in its place was never removed (kept);
// otherwise it went to the place its pending line names (found there by its bytes, under any
// name no other removal took) or, erased, is gone. nullopt when it was kept.
std::optional<RemovalRecord> FinishPending(const std::string& journal_path, RemovalRecord pending,
                                           const std::set<std::string>& claimed,
                                           std::vector<std::string>& warnings) {
  const bool kept = IsReplacement(pending.method) ? !ReplacementHappened(pending)
                                                  : HoldsRemovedFile(pending.original, pending);
  if (!kept && !IsReplacement(pending.method)) {
    // Most files took the first name their pending line names; only a taken name (or a batch
    // cut short, with many such lines) makes the search of the folder needed.
    const bool took_first = pending.method != RemovalMethod::kErased && pending.hash != "-" &&
                            !pending.destination.empty() &&
                            !claimed.contains(pending.destination) &&
                            HoldsRemovedFile(pending.destination, pending);
    if (pending.method == RemovalMethod::kErased) {
      pending.destination.clear();
    } else if (!took_first) {
      pending.destination = FindByContent(FolderOf(pending.destination), pending, claimed);
    }
  }
  try {
    if (kept) {
      AppendKept(journal_path, pending);
    } else {
      AppendRemoval(journal_path, pending);
    }
  } catch (const Error& failure) {
    warnings.emplace_back(failure.what());
  }
  if (kept) return std::nullopt;
  return pending;
}

class Undoer {
 public:
  // claimed: where the files not yet restored went, so a search for a renamed file never
  // takes another removal's file.
  Undoer(std::string journal_path, std::set<std::string> claimed, UndoOutcome& outcome)
      : journal_path_(std::move(journal_path)), claimed_(std::move(claimed)), outcome_(outcome) {}

  void Restore(const RemovalRecord& removal) {
    if (IsReplacement(removal.method)) {
      RestoreReplaced(removal);
      return;
    }
    if (removal.method == RemovalMethod::kErased) {
      Fail(removal, Settlement::kMissing, removal.original + " was erased and cannot be restored.");
      return;
    }
    std::string from = removal.destination;
    std::string found_as;
    if (from.empty()) {
      Fail(removal, Settlement::kMissing,
           removal.original + " cannot be restored: it is not where it was meant to go.");
      return;
    }
    if (!Exists(from)) {
      found_as = FindRenamed(removal);
      if (found_as.empty()) {
        Fail(removal, Settlement::kMissing,
             removal.original + " cannot be restored: " + from + " is no longer there.");
        return;
      }
      from = found_as;
    }
    std::string hash;
    if (removal.hash != "-" && (HashFileContent(from, hash) != 0 || hash != removal.hash)) {
      Fail(removal, Settlement::kChanged,
           removal.original + " is not restored: " + from +
               " no longer holds the removed file's bytes; it is left where it is.");
      return;
    }
    std::string restored_to;
    const int error = MoveBack(from, removal.original, restored_to);
    if (error != 0 || Exists(from) || !Exists(restored_to)) {
      ++outcome_.failed;
      outcome_.lines.push_back("Could not restore " + removal.original + " from " + from + ": " +
                               SystemErrorText(error != 0 ? error : EIO));
      return;
    }
    if (removal.method == RemovalMethod::kTrash) {
      const std::string info = TrashInfoPathOf(from);
      if (!info.empty()) ::unlink(info.c_str());
    }
    ++outcome_.restored;
    outcome_.restored_paths.push_back(restored_to);
    std::string line = "Restored " + removal.original;
    if (restored_to != removal.original) {
      line += " as " + restored_to + ", because " + removal.original + " is taken";
    }
    if (!found_as.empty()) line += " (found renamed as " + found_as + ")";
    if (restored_to != removal.original || !found_as.empty()) line += ".";
    outcome_.lines.push_back(line);
    Settle(removal, Settlement::kRestored, restored_to);
  }

 private:
  // The link a file was replaced by becomes an independent copy again.
  void RestoreReplaced(const RemovalRecord& removal) {
    const ReplacementUndo undone = UndoReplacement(removal);
    if (undone.failed) {
      ++outcome_.failed;
      outcome_.lines.push_back(undone.line);
      return;
    }
    if (!undone.line.empty()) {
      Fail(removal, undone.kind, undone.line);
      return;
    }
    ++outcome_.restored;
    outcome_.restored_paths.push_back(removal.original);
    outcome_.lines.push_back("Restored " + removal.original + " (no longer a link to " +
                             removal.destination + ")");
    Settle(removal, Settlement::kRestored, removal.original);
  }

  // A garbage file renamed where it lies.
  std::string FindRenamed(const RemovalRecord& removal) const {
    if (removal.method != RemovalMethod::kGarbage) return "";
    return FindByContent(FolderOf(removal.destination), removal, claimed_);
  }

  void Fail(const RemovalRecord& removal, Settlement kind, std::string line) {
    ++outcome_.failed;
    outcome_.lines.push_back(std::move(line));
    Settle(removal, kind, "");
  }

  void Settle(const RemovalRecord& removal, Settlement kind, const std::string& restored_to) {
    try {
      AppendSettlement(journal_path_, {.action = removal.action,
                                       .time = LocalTimeText(),
                                       .kind = kind,
                                       .destination = PlaceOf(removal),
                                       .restored_to = restored_to});
    } catch (const Error& failure) {
      outcome_.warnings.emplace_back(failure.what());
    }
  }

  std::string journal_path_;
  std::set<std::string> claimed_;
  UndoOutcome& outcome_;
};

}  // namespace

std::string UndoOutcome::Text() const {
  std::string text;
  for (const std::string& warning : warnings) text += warning + "\n";
  if (actions.empty()) return text + "Nothing to undo.\n";
  for (const std::string& line : lines) text += line + "\n";
  text += std::to_string(restored) + (restored == 1 ? " file" : " files") + " restored";
  if (failed > 0) text += ", " + std::to_string(failed) + " not restored";
  return text + ".\n";
}

UndoOutcome UndoRemovals(const std::string& journal_path, bool all) {
  JournalContent journal = ReadRemovalJournal(journal_path);
  UndoOutcome outcome;
  outcome.warnings = journal.warnings;

  std::set<std::pair<std::int64_t, std::string>> settled;
  for (const SettlementRecord& s : journal.settlements) settled.emplace(s.action, s.destination);
  const auto pending = [&](const RemovalRecord& r) {
    return !settled.contains({r.action, PlaceOf(r)});
  };
  const auto claimed_places = [&] {
    std::set<std::string> claimed;
    for (const RemovalRecord& r : journal.removals) {
      if (pending(r) && !r.destination.empty() && !IsReplacement(r.method)) {
        claimed.insert(r.destination);
      }
    }
    return claimed;
  };
  // A batch cut short leaves many pending lines: the places claimed are gathered once, and
  // each file found adds its own.
  std::set<std::string> claimed =
      journal.unfinished.empty() ? std::set<std::string>() : claimed_places();
  for (RemovalRecord& unfinished : journal.unfinished) {
    std::optional<RemovalRecord> removal =
        FinishPending(journal_path, std::move(unfinished), claimed, outcome.warnings);
    if (!removal) continue;
    if (pending(*removal) && !removal->destination.empty() && !IsReplacement(removal->method)) {
      claimed.insert(removal->destination);
    }
    journal.removals.push_back(std::move(*removal));
  }
  std::set<std::int64_t, std::greater<>> actions;
  for (const RemovalRecord& r : journal.removals) {
    if (pending(r)) actions.insert(r.action);
  }
  if (actions.empty()) return outcome;
  if (!all) actions.erase(std::next(actions.begin()), actions.end());

  Undoer undoer(journal_path, claimed_places(), outcome);
  // A line written twice names one file, which its first turn settles.
  std::set<std::tuple<std::int64_t, std::string, std::string>> done;
  for (const std::int64_t action : actions) {
    outcome.actions.push_back(action);
    // In the reverse order of the removals, as an undo goes.
    for (auto r = journal.removals.rbegin(); r != journal.removals.rend(); ++r) {
      if (r->action != action || !pending(*r)) continue;
      if (!done.emplace(r->action, r->original, r->destination).second) continue;
      undoer.Restore(*r);
    }
  }
  return outcome;
}

std::int64_t NewestRestorableAction(const std::string& journal_path) {
  const JournalContent journal = ReadRemovalJournal(journal_path);
  std::set<std::pair<std::int64_t, std::string>> settled;
  for (const SettlementRecord& s : journal.settlements) settled.emplace(s.action, s.destination);
  std::int64_t newest = 0;
  for (const RemovalRecord& r : journal.removals) {
    if (!settled.contains({r.action, PlaceOf(r)})) newest = std::max(newest, r.action);
  }
  for (const RemovalRecord& r : journal.unfinished) newest = std::max(newest, r.action);
  return newest;
}

}  // namespace duovex
