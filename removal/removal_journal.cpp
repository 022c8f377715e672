/*
 * Turns removal records into tab-separated text lines, appends them to the journal file and reads
 * them back. Each line is sealed with a checksum over its fields, so reading can skip a damaged
 * line with a warning and go on. The line builders and ParseLine must agree on field order and
 * count, since nothing else describes the format. Writers open, append and close the file on every
 * call, so no descriptor is shared; a caller that appends without syncing relies on a later sync.
 * Reading pairs pending lines with the lines that finish them and reports the rest as unfinished.
 */
#include "removal/removal_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include "core/error.h"
#include "core/tab_field.h"

namespace duovex {
namespace {

// No line the program writes comes near this; a longer one is damage, and is not kept whole.
constexpr std::size_t kMaxLineLength = 1 << 16;

// Indexed by the numeric value of RemovalMethod in both directions: RemovalLineOfKind casts the
// method to an index and Named casts the index back. The order here must follow the enum, and
// changing a word makes lines already written with it unreadable.
constexpr std::string_view kMethodNames[] = {"garbage", "trash",    "erased",
                                             "reflink", "hardlink", "symlink"};
// Indexed by the value of Settlement, under the same rule as kMethodNames. The words also serve as
// the first field of a settlement line, so none may equal another line kind.
constexpr std::string_view kSettlementNames[] = {"restored", "missing", "changed"};

// Eight lowercase hex digits, zero-padded, plus the terminator fill the nine bytes. The seed 0 and
// the format are part of the journal: changing either makes every existing line count as damaged.
std::string CheckOf(std::string_view body) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x",
                static_cast<unsigned>(XXH32(body.data(), body.size(), 0)));
  return text;
}

// The check covers the body without the tab before it. Since hex digits hold no tab, the reader
// finds the check again after the last tab of the line.
std::string Sealed(const std::string& body) { return body + "\t" + CheckOf(body) + "\n"; }

// Accepts the text only if all of it is a number: "12x" stops early and fails the end test, and an
// overflowing value fails through the error code.
std::optional<std::uint64_t> Unsigned(std::string_view text, int base = 10) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> SignedNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Finds a word by its position in the table and casts that position to the enum, the inverse of
// the casts in the line builders. An unknown word gives nullopt, which makes the whole line count
// as damaged.
template <typename Enum, std::size_t N>
std::optional<Enum> Named(std::string_view text, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// A lone dash is accepted in place of a hash; otherwise exactly 32 lowercase hex digits are
// required, so uppercase digits are refused.
bool IsHash(std::string_view text) {
  if (text == "-") return true;
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What the reader gathers besides the content: the pending lines, and which of them were
// finished by a removed or kept line.
struct PendingLines {
  std::vector<RemovalRecord> records;
  // Keyed by both values because the same path can be removed again in a later action; finishing
  // one must not finish the other.
  std::set<std::pair<std::int64_t, std::string>> finished;  // action and original
};

// Reads fields 8 to 11, so the caller must have checked that there are 12. The mode is octal:
// "644" becomes 420 decimal, and anything above 07777 is refused, which matches the mask in
// ReplacedFields.
std::optional<ReplacedFile> ParseReplaced(const std::vector<std::string_view>& f) {
  const auto mode = Unsigned(f[8], 8);
  const auto atime = SignedNumber(f[9]);
  const auto mtime = SignedNumber(f[10]);
  const auto inode = Unsigned(f[11]);
  if (!mode || *mode > 07777 || !atime || !mtime || !inode) return std::nullopt;
  return ReplacedFile{.mode = static_cast<std::uint32_t>(*mode),
                      .atime_ns = *atime,
                      .mtime_ns = *mtime,
                      .inode = *inode};
}

std::optional<RemovalRecord> ParseRemoval(const std::vector<std::string_view>& f) {
  if (f.size() < 4) return std::nullopt;
  const auto method = Named<RemovalMethod>(f[3], kMethodNames);
  // The method decides the length: eight fields for a plain removal, four more for a replacement.
  // The test also makes every index used below valid.
  if (!method || f.size() != (IsReplacement(*method) ? 12u : 8u)) return std::nullopt;
  const auto action = CountField(f[1]);
  const auto size = CountField(f[4]);
  auto original = UnescapeTabField(f[6]);
  auto destination = UnescapeTabField(f[7]);
  if (!action || !size || !IsHash(f[5]) || !original || !destination) return std::nullopt;
  std::optional<ReplacedFile> replaced;
  if (IsReplacement(*method)) {
    replaced = ParseReplaced(f);
    // A replacement names both files: an empty one would make its undo guess.
    if (!replaced || original->empty() || destination->empty()) return std::nullopt;
  }
  return RemovalRecord{.action = *action,
                       .time = std::string(f[2]),
                       .method = *method,
                       .size = *size,
                       .hash = std::string(f[5]),
                       .original = std::move(*original),
                       .destination = std::move(*destination),
                       .replaced = replaced.value_or(ReplacedFile{})};
}

// False when the line is damaged.
bool ParseLine(std::string_view line, JournalContent& content, PendingLines& pending) {
  // Without a tab there is no check to compare, so the line cannot be told from a fragment.
  const std::size_t last_tab = line.rfind('\t');
  if (last_tab == std::string_view::npos) return false;
  if (line.substr(last_tab + 1) != CheckOf(line.substr(0, last_tab))) return false;
  // The check is cut off before splitting, so the counts below leave it out: a kept line has six
  // fields on the disk and five here.
  const std::vector<std::string_view> f = SplitTabFields(line.substr(0, last_tab));
  if (f[0] == "removed" || f[0] == "pending") {
    std::optional<RemovalRecord> record = ParseRemoval(f);
    if (!record) return false;
    // Each kind of valid line raises last_action, so it ends as the highest action number in the
    // journal, whatever the order of the lines.
    content.last_action = std::max(content.last_action, record->action);
    if (f[0] == "pending") {
      pending.records.push_back(std::move(*record));
    } else {
      // The original is copied into the set before the next line moves the record away; swapping
      // the two would store a moved-from path.
      pending.finished.emplace(record->action, record->original);
      content.removals.push_back(std::move(*record));
    }
    return true;
  }
  if (f[0] == "kept") {
    // With a wrong field count, empty text stands in for the fields. The test for an empty
    // original then refuses the line before f[4] is read.
    const auto action = CountField(f.size() == 5 ? f[1] : std::string_view());
    auto original = UnescapeTabField(f.size() == 5 ? f[3] : std::string_view());
    if (!action || !original || original->empty() || f[4] != "-") return false;
    content.last_action = std::max(content.last_action, *action);
    pending.finished.emplace(*action, std::move(*original));
    return true;
  }
  if (f[0] == "decided") {
    const auto action = CountField(f.size() == 5 ? f[1] : std::string_view());
    auto original = UnescapeTabField(f.size() == 5 ? f[3] : std::string_view());
    auto rule = UnescapeTabField(f.size() == 5 ? f[4] : std::string_view());
    if (!action || !original || original->empty() || !rule) return false;
    content.last_action = std::max(content.last_action, *action);
    content.decisions.push_back({.action = *action,
                                 .time = std::string(f[2]),
                                 .original = std::move(*original),
                                 .rule = std::move(*rule)});
    return true;
  }
  if (f[0] == "planned") {
    const auto action = CountField(f.size() == 6 ? f[1] : std::string_view());
    auto host = UnescapeTabField(f.size() == 6 ? f[3] : std::string_view());
    auto plan = UnescapeTabField(f.size() == 6 ? f[4] : std::string_view());
    const auto files = CountField(f.size() == 6 ? f[5] : std::string_view());
    if (!action || !host || host->empty() || !plan || plan->empty() || !files) return false;
    content.last_action = std::max(content.last_action, *action);
    content.plans.push_back({.action = *action,
                             .time = std::string(f[2]),
                             .host = std::move(*host),
                             .plan = std::move(*plan),
                             .files = static_cast<std::size_t>(*files)});
    return true;
  }
  // Whatever is left must be a settlement; an unknown first word is reported as damage.
  // Settlements do not enter the finished set, so they never close a pending line.
  const auto kind = Named<Settlement>(f[0], kSettlementNames);
  if (!kind || f.size() != 5) return false;
  const auto action = CountField(f[1]);
  auto destination = UnescapeTabField(f[3]);
  // SettlementLine writes a dash for an empty restored_to, and this turns it back into empty text.
  auto restored_to = UnescapeTabField(f[4] == "-" ? std::string_view() : f[4]);
  if (!action || !destination || !restored_to) return false;
  content.settlements.push_back({.action = *action,
                                 .time = std::string(f[2]),
                                 .kind = *kind,
                                 .destination = std::move(*destination),
                                 .restored_to = std::move(*restored_to)});
  content.last_action = std::max(content.last_action, *action);
  return true;
}

// A new journal's name must reach the disk with its first line, or a crash could lose both.
int SyncFolderOf(const std::string& path) {
  // A bare name gives ".", "/j" gives "/", and "/a/b/j" gives "/a/b".
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// Appends text that already ends in a newline, and throws IoError on failure. A throw does not
// mean that nothing was written: part of the text may be in the file, and the next append sets it
// apart with a newline.
void AppendLine(const std::string& path, const std::string& line, bool sync = true) {
  struct stat before {};
  // Asked before the open, because O_CREAT afterwards hides whether the file was new.
  const bool created = ::stat(path.c_str(), &before) != 0 && errno == ENOENT;
  // Reading is needed for the look at the last byte below, and O_NONBLOCK keeps the open from
  // hanging on a special file before its type is checked.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) throw IoError(errno, path, "Cannot open the removal journal");
  std::string text = line;
  struct stat info {};
  int error = ::fstat(fd, &info) == 0 ? 0 : errno;
  // A device or a pipe under the journal's name takes lines that no read gives back.
  if (error == 0 && !S_ISREG(info.st_mode)) error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  // A last byte other than a newline means an earlier append was cut short. The newline put in
  // front leaves that fragment as one damaged line of its own; otherwise it would merge with the
  // new line and spoil both. The starting value means an empty file gets no extra newline.
  char last = '\n';
  if (error == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 &&
      last != '\n') {
    text.insert(text.begin(), '\n');
  }
  std::string_view rest = text;
  // A write may take only part of the text, so the loop drops what was taken and goes on; an
  // interrupted call is simply repeated.
  while (error == 0 && !rest.empty()) {
    const ssize_t put = ::write(fd, rest.data(), rest.size());
    if (put < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  if (error == 0 && sync && ::fsync(fd) != 0) error = errno;
  // The descriptor is closed on every path, and a close error counts only when no earlier one
  // explains the failure.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && created) error = SyncFolderOf(path);
  if (error != 0) throw IoError(error, path, "Cannot write the removal journal");
}

std::string ReplacedFields(const ReplacedFile& r) {
  char mode[16];
  // The mask drops the file type bits: 0100644 is written as "644". Without it ParseReplaced would
  // refuse the line.
  std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(r.mode & 07777));
  return std::string("\t") + mode + "\t" + std::to_string(r.atime_ns) + "\t" +
         std::to_string(r.mtime_ns) + "\t" + std::to_string(r.inode);
}

// Pending and removed lines differ only in their first word, so one parser serves both. Paths are
// escaped because a raw tab or newline in a name would shift the fields or split the line.
std::string RemovalLineOfKind(const char* kind, const RemovalRecord& r) {
  return Sealed(std::string(kind) + "\t" + std::to_string(r.action) + "\t" + r.time + "\t" +
                std::string(kMethodNames[static_cast<int>(r.method)]) + "\t" +
                std::to_string(r.size) + "\t" + r.hash + "\t" + EscapeTabField(r.original) + "\t" +
                EscapeTabField(r.destination) +
                (IsReplacement(r.method) ? ReplacedFields(r.replaced) : std::string()));
}

}  // namespace

std::string PendingLine(const RemovalRecord& r) { return RemovalLineOfKind("pending", r); }

std::string RemovalLine(const RemovalRecord& r) { return RemovalLineOfKind("removed", r); }

// Closes the pending line with the same action and original when the file stays. Both must be the
// values of that pending line exactly, or it remains unfinished.
std::string KeptLine(const RemovalRecord& r) {
  return Sealed("kept\t" + std::to_string(r.action) + "\t" + r.time + "\t" +
                EscapeTabField(r.original) + "\t-");
}

std::string DecisionLine(const DecisionRecord& r) {
  return Sealed("decided\t" + std::to_string(r.action) + "\t" + r.time + "\t" +
                EscapeTabField(r.original) + "\t" + EscapeTabField(r.rule));
}

std::string PlannedLine(const PlanRecord& r) {
  return Sealed("planned\t" + std::to_string(r.action) + "\t" + r.time + "\t" +
                EscapeTabField(r.host) + "\t" + EscapeTabField(r.plan) + "\t" +
                std::to_string(r.files));
}

std::string SettlementLine(const SettlementRecord& r) {
  return Sealed(std::string(kSettlementNames[static_cast<int>(r.kind)]) + "\t" +
                std::to_string(r.action) + "\t" + r.time + "\t" + EscapeTabField(r.destination) +
                "\t" + (r.restored_to.empty() ? std::string("-") : EscapeTabField(r.restored_to)));
}

// Reads byte by byte, hands each complete line to ParseLine, and matches pending lines only at the
// end. A missing journal gives empty content, while one that cannot be opened throws.
JournalContent ReadRemovalJournal(const std::string& path) {
  JournalContent content;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return content;
    throw IoError(errno, path, "Cannot read the removal journal");
  }
  // A device such as /dev/zero would never end; a pipe would wait for a writer.
  if (!S_ISREG(info.st_mode)) {
    throw IoError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path, "Cannot read the removal journal");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError(EACCES, path, "Cannot read the removal journal");
  PendingLines pending;
  std::string line;
  std::int64_t number = 0;
  char c = 0;
  bool too_long = false;
  const auto finish = [&] {
    // Counted before the blank-line return, so the number in a warning is the real line number in
    // the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() && !too_long) return;
    // A skipped line has no effect at all: if a removed line is damaged, its pending line is
    // reported as unfinished.
    if (too_long || !ParseLine(line, content, pending)) {
      content.warnings.push_back("The removal journal " + path + " has a damaged line " +
                                 std::to_string(number) + "; it is skipped.");
    }
    line.clear();
    too_long = false;
  };
  while (in.get(c)) {
    if (c == '\n') {
      finish();
    } else if (line.size() < kMaxLineLength) {
      line += c;
    } else {
      // Further bytes are dropped up to the next newline, which bounds the memory used; finish
      // then reports the line once.
      too_long = true;
    }
  }
  // The last line may lack its newline. It is still judged by its check, so a complete one counts
  // and a torn one gives a warning.
  if (!line.empty() || too_long) finish();
  for (RemovalRecord& record : pending.records) {
    if (!pending.finished.contains({record.action, record.original})) {
      content.unfinished.push_back(std::move(record));
    }
  }
  return content;
}

void AppendPendingRemoval(const std::string& path, const RemovalRecord& record) {
  AppendLine(path, PendingLine(record));
}

void AppendRemoval(const std::string& path, const RemovalRecord& record) {
  AppendLine(path, RemovalLine(record));
}

void AppendDecision(const std::string& path, const DecisionRecord& record) {
  AppendLine(path, DecisionLine(record));
}

void AppendKept(const std::string& path, const RemovalRecord& record) {
  AppendLine(path, KeptLine(record));
}

// The text may hold several sealed lines, which then share one open and at most one flush. Empty
// text returns early, so it does not create a journal.
void AppendJournalLines(const std::string& path, const std::string& lines, bool sync) {
  if (!lines.empty()) AppendLine(path, lines, sync);
}

// fsync works on the file, not on the descriptor, so this also flushes lines that AppendLine wrote
// unsynced through descriptors since closed. The file must exist: there is no O_CREAT, and a
// missing journal throws.
void SyncRemovalJournal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw IoError(errno, path, "Cannot write the removal journal");
  int error = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw IoError(error, path, "Cannot write the removal journal");
}

void AppendSettlement(const std::string& path, const SettlementRecord& record) {
  AppendLine(path, SettlementLine(record));
}

}  // namespace duovex
