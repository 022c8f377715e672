#include "removal/undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "core/error.h"
#include "core/path_parts.h"
#include "removal/content_hash.h"
#include "removal/file_move.h"
#include "removal/local_time.h"
#include "removal/removal_journal.h"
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

class Undoer {
 public:
  // claimed: where the files not yet restored went, so a search for a renamed file never
  // takes another removal's file.
  Undoer(std::string journal_path, std::set<std::string> claimed, UndoOutcome& outcome)
      : journal_path_(std::move(journal_path)), claimed_(std::move(claimed)), outcome_(outcome) {}

  void Restore(const RemovalRecord& removal) {
    if (removal.method == RemovalMethod::kErased) {
      Fail(removal, Settlement::kMissing, removal.original + " was erased and cannot be restored.");
      return;
    }
    std::string from = removal.destination;
    std::string found_as;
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
  // A garbage file renamed where it lies: the one file of its folder with its size and hash
  // that no other removal went to. Empty when there is none (or the bytes are unknown).
  std::string FindRenamed(const RemovalRecord& removal) const {
    if (removal.method != RemovalMethod::kGarbage || removal.hash == "-") return "";
    std::error_code error;
    std::filesystem::directory_iterator entries(FolderOf(removal.destination), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
      const std::string path = entries->path().string();
      if (!entries->is_regular_file(error) || entries->is_symlink(error)) continue;
      if (claimed_.contains(path)) continue;
      if (static_cast<std::int64_t>(entries->file_size(error)) != removal.size || error) continue;
      std::string hash;
      if (HashFileContent(path, hash) == 0 && hash == removal.hash) return path;
    }
    return "";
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
                                       .destination = removal.destination,
                                       .restored_to = restored_to});
    } catch (const Error& failure) {
      outcome_.warnings.push_back(failure.what());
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
  const JournalContent journal = ReadRemovalJournal(journal_path);
  UndoOutcome outcome;
  outcome.warnings = journal.warnings;

  std::set<std::pair<std::int64_t, std::string>> settled;
  for (const SettlementRecord& s : journal.settlements) settled.emplace(s.action, s.destination);
  const auto pending = [&](const RemovalRecord& r) {
    return !settled.contains({r.action, r.destination});
  };
  std::set<std::int64_t, std::greater<>> actions;
  for (const RemovalRecord& r : journal.removals) {
    if (pending(r)) actions.insert(r.action);
  }
  if (actions.empty()) return outcome;
  if (!all) actions.erase(std::next(actions.begin()), actions.end());

  std::set<std::string> claimed;
  for (const RemovalRecord& r : journal.removals) {
    if (pending(r) && !r.destination.empty()) claimed.insert(r.destination);
  }
  Undoer undoer(journal_path, std::move(claimed), outcome);
  for (const std::int64_t action : actions) {
    outcome.actions.push_back(action);
    // In the reverse order of the removals, as an undo goes.
    for (auto r = journal.removals.rbegin(); r != journal.removals.rend(); ++r) {
      if (r->action != action) continue;
      if (pending(*r)) undoer.Restore(*r);
    }
  }
  return outcome;
}

}  // namespace duovex
