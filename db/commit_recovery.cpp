#include "db/commit_recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/error.h"
#include "db/commit_record.h"
#include "db/file_digest.h"
#include "db/input_file.h"
#include "db/staged_file.h"

namespace duovex {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The record's entries, or nothing when it cannot be read or is not a complete record.
std::optional<std::vector<CommitEntry>> ReadRecord(const std::string& path) {
  try {
    InputFile file(path);
    if (file.size() > static_cast<std::int64_t>(kMaxCommitRecordSize)) return std::nullopt;
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    file.ReadExact(text.data(), text.size());
    return ParseCommitRecord(text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Removal is best effort: what stays behind is removed by the next start or overwritten by
// the next save, and the final names are not touched either way.
void RemoveIfThere(const std::string& path, FileStepObserver* steps) {
  if (::unlink(path.c_str()) == 0) NoteStep(steps, FileStep::kRemove, path);
}

enum class MemberState { kPending, kInPlace, kIncomplete };

MemberState StateOf(const std::string& folder, const CommitEntry& entry) {
  const std::string final_path = folder + entry.name;
  if (DigestOfFile(TemporaryPathOf(final_path)) == entry.digest) return MemberState::kPending;
  if (DigestOfFile(final_path) == entry.digest) return MemberState::kInPlace;
  return MemberState::kIncomplete;
}

void RollForward(const std::string& folder, const std::vector<CommitEntry>& entries,
                 const std::vector<MemberState>& states, FileStepObserver* steps) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (states[i] != MemberState::kPending) continue;
    const std::string final_path = folder + entries[i].name;
    if (::rename(TemporaryPathOf(final_path).c_str(), final_path.c_str()) != 0) {
      throw IoError(errno, final_path, "Cannot replace");
    }
    NoteStep(steps, FileStep::kRename, final_path);
  }
  SyncFolder(folder, steps);
}

}  // namespace

Recovery RecoverCommit(const std::string& folder, const std::string& record_name,
                       std::span<const char* const> members, FileStepObserver* steps) {
  const std::string record_path = folder + record_name;
  Recovery outcome = Recovery::kNone;
  if (Exists(record_path)) {
    const std::optional<std::vector<CommitEntry>> entries = ReadRecord(record_path);
    std::vector<MemberState> states;
    bool complete = entries.has_value();
    if (entries) {
      for (const CommitEntry& entry : *entries) {
        states.push_back(StateOf(folder, entry));
        complete = complete && states.back() != MemberState::kIncomplete;
      }
    }
    if (complete) {
      RollForward(folder, *entries, states, steps);
      outcome = Recovery::kRolledForward;
    } else {
      // The record was never completed, so no member was renamed: the old set is whole.
      if (entries) {
        for (const CommitEntry& entry : *entries) {
          RemoveIfThere(TemporaryPathOf(folder + entry.name), steps);
        }
      }
      outcome = Recovery::kRolledBack;
    }
    // Last, so that a kill before this point repeats the same decision at the next start.
    RemoveIfThere(record_path, steps);
  }
  for (const char* member : members) {
    RemoveIfThere(TemporaryPathOf(folder + member), steps);
  }
  return outcome;
}

}  // namespace duovex
