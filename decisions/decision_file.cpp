#include "decisions/decision_file.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <utility>

#include "core/error.h"
#include "core/tab_field.h"
#include "db/input_file.h"
#include "db/staged_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "duovex-decisions";
// Ids and the next id stay far below the end of their type, so counting on from a hand-edited
// number can never overflow.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

std::uint32_t CheckValue(std::string_view body) {
  return static_cast<std::uint32_t>(XXH32(body.data(), body.size(), 0));
}

std::string CheckOf(std::string_view body) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  std::uint32_t value = CheckValue(body);
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return text;
}

std::string Sealed(const std::string& body) { return body + "\t" + CheckOf(body) + "\n"; }

// Which bytes are lower-case hex digits: a constant table, since every run checks two hashes
// and a check value on each of up to a hundred thousand lines.
constexpr std::array<bool, 256> kLowerHex = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("0123456789abcdef")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

bool IsLowerHex(std::string_view text) {
  bool all = true;
  for (const char c : text) all &= kLowerHex[static_cast<unsigned char>(c)];
  return all;
}

// The line's text before its check value, when the check value matches.
std::optional<std::string_view> Unsealed(std::string_view line) {
  const std::size_t tab = line.rfind('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const std::string_view body = line.substr(0, tab);
  // Read back rather than written out: a hundred thousand lines are checked on every run.
  const std::string_view check = line.substr(tab + 1);
  std::uint32_t value = 0;
  if (check.size() != 8 || !IsLowerHex(check) ||
      std::from_chars(check.data(), check.data() + 8, value, 16).ec != std::errc() ||
      value != CheckValue(body)) {
    return std::nullopt;
  }
  return body;
}

bool IsHash(std::string_view text) { return text.size() == 32 && IsLowerHex(text); }

// The field was cut at tabs from a line cut at line feeds: only a CR is left to refuse.
bool IsTime(std::string_view text) {
  return text.size() == 19 && text.find('\r') == std::string_view::npos;
}

// Only the four escapes EscapeTabField writes, checked without unescaping.
bool ValidEscapes(std::string_view text) {
  // Most paths hold no backslash at all: jump from one to the next.
  for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1)) {
    if (++i == text.size()) return false;
    const char c = text[i];
    if (c != 't' && c != 'r' && c != 'n' && c != '\\') return false;
  }
  return true;
}

bool ParseDecisionLine(std::string_view body, DecisionLineView& view) {
  view.files.clear();
  // ID KIND TIME, then at least two files of three fields each.
  std::string_view rest = body;
  const auto next_field = [&rest](std::string_view& field) {
    if (rest.data() == nullptr) return false;
    const std::size_t tab = rest.find('\t');
    field = rest.substr(0, tab);
    rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    return true;
  };
  std::string_view id_text, kind_text;
  if (!next_field(id_text) || !next_field(kind_text) || !next_field(view.time)) return false;
  const auto id = CountField(id_text);
  if (!id || *id == 0 || *id >= kMaxId || !ParseDecisionKind(kind_text, view.kind) ||
      !IsTime(view.time)) {
    return false;
  }
  view.id = *id;
  while (rest.data() != nullptr) {
    std::string_view size_text, hash, path;
    if (!next_field(size_text) || !next_field(hash) || !next_field(path)) return false;
    const auto size = CountField(size_text);
    if (!size || !IsHash(hash) || !ValidEscapes(path)) return false;
    view.files.push_back({.hash = hash, .size = *size, .escaped_path = path});
  }
  return view.files.size() >= 2;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Takes the lines of a file one by one, so a large file is never held whole.
class DecisionsParser {
 public:
  DecisionsParser(std::string name, const DecisionVisitor& visit)
      : name_(std::move(name)), visit_(visit) {}

  void Line(std::string_view line) {
    ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // an editor's line end
    if (scan_.newer_version || line.empty()) return;
    const std::optional<std::string_view> body = Unsealed(line);
    if (body && number_ == 1 && body->starts_with(kMagic)) {
      Header(*body);
      return;
    }
    // A line copied twice by hand keeps its first copy; the second would make the id ambiguous.
    if (!body || !ParseDecisionLine(*body, view_) || !NewId(view_.id)) {
      Damage();
      return;
    }
    visit_(view_);
  }

  DecisionsScan Finish() {
    if (scan_.newer_version) return std::move(scan_);
    // The stated next number keeps forgotten ids unused; a damaged header falls back to the
    // entries, so no id is ever given twice.
    const std::int64_t highest = ids_.empty() ? 0 : ids_.back();
    scan_.next_id = std::max(stated_next_.value_or(1), highest + 1);
    if (damaged_ > 0) {
      scan_.warnings.push_back(name_ + ": " + std::to_string(damaged_) +
                               (damaged_ == 1 ? " damaged line" : " damaged lines") +
                               " skipped (the first is line " + std::to_string(first_damaged_) +
                               "); the other decisions apply");
    }
    return std::move(scan_);
  }

 private:
  void Damage() {
    if (damaged_++ == 0) first_damaged_ = number_;
  }

  // Ids come ascending from the writer, so the sorted list mostly grows at its end.
  bool NewId(std::int64_t id) {
    if (ids_.empty() || id > ids_.back()) {
      ids_.push_back(id);
      return true;
    }
    const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (*at == id) return false;
    ids_.insert(at, id);
    return true;
  }

  void Header(std::string_view body) {
    const std::vector<std::string_view> f = SplitTabFields(body);
    // -1 for a missing or malformed number.
    const std::int64_t version = f.size() == 3 ? CountField(f[1]).value_or(-1) : -1;
    const std::int64_t next = f.size() == 3 ? CountField(f[2]).value_or(-1) : -1;
    if (f[0] != kMagic || version < 0 || next < 0 || next >= kMaxId) {
      Damage();
    } else if (version > kDecisionsVersion) {
      scan_.newer_version = true;
      scan_.warnings.push_back(name_ +
                               " was written by a newer version of Duovex: its decisions are "
                               "not applied, and it is left as it is");
    } else {
      stated_next_ = next;
    }
  }

  std::string name_;
  const DecisionVisitor& visit_;
  DecisionLineView view_;
  DecisionsScan scan_;
  std::size_t number_ = 0;
  std::size_t damaged_ = 0;
  std::size_t first_damaged_ = 0;
  std::optional<std::int64_t> stated_next_;
  std::vector<std::int64_t> ids_;  // sorted
};

Decision DecisionOf(const DecisionLineView& view) {
  Decision decision;
  decision.id = view.id;
  decision.kind = view.kind;
  decision.time = std::string(view.time);
  decision.files.reserve(view.files.size());
  for (const DecisionLineView::File& file : view.files) {
    decision.files.push_back({.hash = std::string(file.hash),
                              .size = file.size,
                              .path = UnescapeTabField(file.escaped_path).value_or("")});
  }
  return decision;
}

DecisionsRead Collected(DecisionsScan scan, DecisionBook book) {
  DecisionsRead read;
  read.newer_version = scan.newer_version;
  read.warnings = std::move(scan.warnings);
  if (!read.newer_version) {
    read.book = std::move(book);
    read.book.next_id = scan.next_id;
  }
  return read;
}

}  // namespace

DecisionsScan ScanDecisions(std::string_view text, const std::string& name,
                            const DecisionVisitor& visit) {
  DecisionsParser parser(name, visit);
  for (const std::string_view line : SplitLines(text)) parser.Line(line);
  return parser.Finish();
}

DecisionsScan ScanDecisionsFile(const std::string& path, const DecisionVisitor& visit) {
  std::optional<InputFile> file;
  try {
    file.emplace(path);
  } catch (const IoError& error) {
    if (error.code() == ENOENT) return {};
    throw;
  }
  DecisionsParser parser(path, visit);
  // Large blocks split at line feeds only, like ScanDecisions (no line we write holds a CR or a
  // LF: paths escape them); a line torn by a block's end is carried into the next.
  std::vector<char> block(std::size_t{1} << 20);
  std::string carried;
  for (;;) {
    const std::size_t got = file->ReadSome(block.data(), block.size());
    if (got == 0) break;
    std::string_view text(block.data(), got);
    for (;;) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) {
        carried.append(text);
        break;
      }
      if (carried.empty()) {
        parser.Line(text.substr(0, end));
      } else {
        carried.append(text.substr(0, end));
        parser.Line(carried);
        carried.clear();
      }
      text.remove_prefix(end + 1);
    }
  }
  if (!carried.empty()) parser.Line(carried);
  return parser.Finish();
}

DecisionsRead ParseDecisions(std::string_view text, const std::string& name) {
  DecisionBook book;
  DecisionsScan scan = ScanDecisions(text, name, [&](const DecisionLineView& view) {
    book.decisions.push_back(DecisionOf(view));
  });
  return Collected(std::move(scan), std::move(book));
}

DecisionsRead ReadDecisions(const std::string& path) {
  DecisionBook book;
  DecisionsScan scan = ScanDecisionsFile(
      path, [&](const DecisionLineView& view) { book.decisions.push_back(DecisionOf(view)); });
  return Collected(std::move(scan), std::move(book));
}

std::string DecisionLine(const Decision& decision) {
  std::string body = std::to_string(decision.id) + "\t" +
                     std::string(DecisionKindName(decision.kind)) + "\t" + decision.time;
  for (const DecidedFile& file : decision.files) {
    body += "\t" + std::to_string(file.size) + "\t" + file.hash + "\t" + EscapeTabField(file.path);
  }
  return Sealed(body);
}

std::string DecisionsHeader(int version, std::int64_t next_id) {
  return Sealed(std::string(kMagic) + "\t" + std::to_string(version) + "\t" +
                std::to_string(next_id));
}

std::string DecisionsText(const DecisionBook& book) {
  std::string text = DecisionsHeader(kDecisionsVersion, book.next_id);
  for (const Decision& decision : book.decisions) text += DecisionLine(decision);
  return text;
}

void WriteDecisions(const std::string& path, const DecisionBook& book) {
  const std::string text = DecisionsText(book);
  StagedFile staged(path);
  staged.Write(text.data(), text.size());
  staged.Finish();
  staged.Replace();
  const std::size_t slash = path.rfind('/');
  SyncFolder(slash == std::string::npos ? "." : path.substr(0, slash + 1));
}

}  // namespace duovex
