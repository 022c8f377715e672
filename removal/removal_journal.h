#pragma once
// The removal journal in Data/: one line for every file removed from either front end, written
// and flushed to the disk before the next file is touched, and one line for every file an undo
// settled. Lines of one removal action share its action number. Each line ends with a check
// value of its own text, so a damaged line is recognised, skipped with a warning, and the rest
// of the journal stays usable. The journal is not part of the database's files.
//
// A file's removal takes two lines: before the file is touched a pending line, written and
// flushed, names it with the place it is meant to go; once it is gone, a removed line names where
// it went (or a kept line says it stayed). A kill between the two leaves the pending line, from
// which an undo still finds the file. A bulk removal flushes the pending lines of a batch of
// files together before touching the first of them, and the removed lines lazily, with the next
// batch: so the lines of several files may interleave, and a pending line may be followed by a
// kept line only (a file foreseen but in the end not removed). Journals written before pending
// lines existed read as they always did.
//
// Line forms (fields separated by TAB; TAB, CR, LF and backslash in paths written as \t, \r,
// \n and \\; the last field is the XXH32 of everything before its TAB, 8 hex digits):
//   pending  ACTION TIME METHOD SIZE HASH ORIGINAL DESTINATION CHECK
//   removed  ACTION TIME METHOD SIZE HASH ORIGINAL DESTINATION CHECK
//   pending  ACTION TIME LINK SIZE HASH ORIGINAL KEPT MODE ATIME MTIME INODE CHECK
//   removed  ACTION TIME LINK SIZE HASH ORIGINAL KEPT MODE ATIME MTIME INODE CHECK
//   kept     ACTION TIME ORIGINAL - CHECK
//   decided  ACTION TIME ORIGINAL RULE CHECK
//   planned  ACTION TIME HOST PLAN FILES CHECK
//   restored ACTION TIME DESTINATION RESTORED_TO CHECK
//   missing  ACTION TIME DESTINATION - CHECK
//   changed  ACTION TIME DESTINATION - CHECK
// METHOD is garbage, trash or erased (DESTINATION is then empty); a pending line's DESTINATION is
// the first name the file would take there, so its folder is where to look for it; HASH is the
// content's XXH3-128 in 32 hex digits, or - when the file could not be read; TIME is local time
// YYYY-MM-DDThh:mm:ss.
// A decided line follows a pending one when keeper rules chose the file: RULE is the sentence of
// the rule that kept its partner ("kept: preferred folder 1 of 2"); journals without such lines
// read as before.
// A planned line names the removal plan an action wrote for files of another machine: PLAN is
// the script to run on HOST, FILES how many files it names; none of them was touched here.
// LINK is reflink, hardlink or symlink: ORIGINAL was replaced by that kind of link to KEPT, a
// file with the same bytes; MODE (octal), ATIME and MTIME (nanoseconds since 1970) are the
// replaced file's, for an undo to give them back, and INODE its inode number, by which a
// replacement cut short tells whether its rename happened.

#include <cstdint>
#include <string>
#include <vector>

namespace duovex {

inline constexpr const char* kRemovalJournalName = "Removals.journal";

// The last three replace a file by a link to its identical copy instead of removing it.
enum class RemovalMethod { kGarbage, kTrash, kErased, kReflink, kHardLink, kSymLink };

inline bool IsReplacement(RemovalMethod method) {
  return method == RemovalMethod::kReflink || method == RemovalMethod::kHardLink ||
         method == RemovalMethod::kSymLink;
}

// What a replacement keeps of the replaced file.
struct ReplacedFile {
  std::uint32_t mode = 0;
  std::int64_t atime_ns = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t inode = 0;
  bool operator==(const ReplacedFile&) const = default;
};

struct RemovalRecord {
  std::int64_t action = 0;
  std::string time;
  RemovalMethod method = RemovalMethod::kErased;
  std::int64_t size = 0;
  std::string hash;  // "-" when unknown
  std::string original;
  std::string destination;  // empty when erased; the kept file of a replacement
  ReplacedFile replaced{};  // replacements only
  bool operator==(const RemovalRecord&) const = default;
};

// The path that names a removal's file within its action, as settlements give it: where a
// moved file went, or the replaced path itself (several files of an action may be replaced by
// links to one kept file).
inline const std::string& PlaceOf(const RemovalRecord& record) {
  return IsReplacement(record.method) ? record.original : record.destination;
}

// What an undo did with one removed file: brought it back, or found it gone from where it went,
// or found other bytes there. Each settles the file, so a later undo moves on to older ones.
enum class Settlement { kRestored, kMissing, kChanged };

struct SettlementRecord {
  std::int64_t action = 0;
  std::string time;
  Settlement kind = Settlement::kRestored;
  std::string destination;  // the removal's destination, which names the file in its action
  std::string restored_to;  // kRestored only
  bool operator==(const SettlementRecord&) const = default;
};

// Why a file of an action was the one removed.
struct DecisionRecord {
  std::int64_t action = 0;
  std::string time;
  std::string original;
  std::string rule;
  bool operator==(const DecisionRecord&) const = default;
};

// A removal plan written for another machine's files.
struct PlanRecord {
  std::int64_t action = 0;
  std::string time;
  std::string host;
  std::string plan;
  std::size_t files = 0;
  bool operator==(const PlanRecord&) const = default;
};

struct JournalContent {
  std::vector<RemovalRecord> removals;  // in file order
  // Pending lines with no removed or kept line of the same action and original after them: the
  // removal may or may not have happened.
  std::vector<RemovalRecord> unfinished;
  std::vector<SettlementRecord> settlements;  // in file order
  std::vector<DecisionRecord> decisions;      // in file order
  std::vector<PlanRecord> plans;              // in file order
  std::vector<std::string> warnings;          // one per damaged line, naming file and line
  std::int64_t last_action = 0;               // highest action number seen, 0 for none
};

// A missing journal reads as empty; one that cannot be read throws IoError.
JournalContent ReadRemovalJournal(const std::string& path);

// Append one line and flush it to the disk (creating the journal when missing). A journal that
// ends in a torn line gets a line break first, so the new line stands on its own. Throw IoError.
void AppendPendingRemoval(const std::string& path, const RemovalRecord& record);
void AppendRemoval(const std::string& path, const RemovalRecord& record);
// The file of a pending line stayed where it was (its removal failed or found it gone already).
void AppendKept(const std::string& path, const RemovalRecord& record);
void AppendDecision(const std::string& path, const DecisionRecord& record);
void AppendSettlement(const std::string& path, const SettlementRecord& record);
// Lines already made (PendingLine, RemovalLine, KeptLine), in one write; flushed to the disk
// before it returns only with `sync`. A line left unflushed survives a kill of the process, not
// a power loss; SyncRemovalJournal (or the next flushed line) makes it durable. Throw IoError.
void AppendJournalLines(const std::string& path, const std::string& lines, bool sync);
void SyncRemovalJournal(const std::string& path);

// The line of a record, line break included (exposed for the tests that damage journals).
std::string PendingLine(const RemovalRecord& record);
std::string PlannedLine(const PlanRecord& record);
std::string RemovalLine(const RemovalRecord& record);
std::string KeptLine(const RemovalRecord& record);
std::string DecisionLine(const DecisionRecord& record);
std::string SettlementLine(const SettlementRecord& record);

}  // namespace duovex
