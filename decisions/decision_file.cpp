#include "decisions/decision_file.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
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

std::string CheckOf(std::string_view body) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x",
                static_cast<unsigned>(XXH32(body.data(), body.size(), 0)));
  return text;
}

std::string Sealed(const std::string& body) { return body + "\t" + CheckOf(body) + "\n"; }

// The line's text before its check value, when the check value matches.
std::optional<std::string_view> Unsealed(std::string_view line) {
  const std::size_t tab = line.rfind('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const std::string_view body = line.substr(0, tab);
  if (line.substr(tab + 1) != CheckOf(body)) return std::nullopt;
  return body;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::optional<std::int64_t> Number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

bool IsHash(std::string_view text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool IsTime(std::string_view text) {
  return text.size() == 19 && text.find_first_of("\t\r\n") == std::string_view::npos;
}

std::optional<Decision> ParseDecision(std::string_view body) {
  const std::vector<std::string_view> f = SplitTabs(body);
  // ID KIND TIME, then at least two files of three fields each.
  if (f.size() < 9 || (f.size() - 3) % 3 != 0) return std::nullopt;
  Decision decision;
  const auto id = Number(f[0]);
  if (!id || *id == 0 || *id >= kMaxId || !ParseDecisionKind(f[1], decision.kind) ||
      !IsTime(f[2])) {
    return std::nullopt;
  }
  decision.id = *id;
  decision.time = std::string(f[2]);
  for (std::size_t i = 3; i < f.size(); i += 3) {
    const auto size = Number(f[i]);
    auto path = UnescapeTabField(f[i + 2]);
    if (!size || !IsHash(f[i + 1]) || !path) return std::nullopt;
    decision.files.push_back(
        {.hash = std::string(f[i + 1]), .size = *size, .path = std::move(*path)});
  }
  return decision;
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
  explicit DecisionsParser(std::string name) : name_(std::move(name)) {}

  void Line(std::string_view line) {
    ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // an editor's line end
    if (read_.newer_version || line.empty()) return;
    const std::optional<std::string_view> body = Unsealed(line);
    if (body && number_ == 1 && body->starts_with(kMagic)) {
      Header(*body);
      return;
    }
    std::optional<Decision> decision = body ? ParseDecision(*body) : std::nullopt;
    // A line copied twice by hand keeps its first copy; the second would make the id ambiguous.
    if (!decision || !ids_.insert(decision->id).second) {
      Damage();
      return;
    }
    highest_ = std::max(highest_, decision->id);
    read_.book.decisions.push_back(std::move(*decision));
  }

  DecisionsRead Finish() {
    if (read_.newer_version) return std::move(read_);
    // The stated next number keeps forgotten ids unused; a damaged header falls back to the
    // entries, so no id is ever given twice.
    read_.book.next_id = std::max(stated_next_.value_or(1), highest_ + 1);
    if (damaged_ > 0) {
      read_.warnings.push_back(name_ + ": " + std::to_string(damaged_) +
                               (damaged_ == 1 ? " damaged line" : " damaged lines") +
                               " skipped (the first is line " + std::to_string(first_damaged_) +
                               "); the other decisions apply");
    }
    return std::move(read_);
  }

 private:
  void Damage() {
    if (damaged_++ == 0) first_damaged_ = number_;
  }

  void Header(std::string_view body) {
    const std::vector<std::string_view> f = SplitTabs(body);
    // -1 for a missing or malformed number.
    const std::int64_t version = f.size() == 3 ? Number(f[1]).value_or(-1) : -1;
    const std::int64_t next = f.size() == 3 ? Number(f[2]).value_or(-1) : -1;
    if (f[0] != kMagic || version < 0 || next < 0 || next >= kMaxId) {
      Damage();
    } else if (version > kDecisionsVersion) {
      read_.newer_version = true;
      read_.warnings.push_back(name_ +
                               " was written by a newer version of Duovex: its decisions are "
                               "not applied, and it is left as it is");
    } else {
      stated_next_ = next;
    }
  }

  std::string name_;
  DecisionsRead read_;
  std::size_t number_ = 0;
  std::size_t damaged_ = 0;
  std::size_t first_damaged_ = 0;
  std::optional<std::int64_t> stated_next_;
  std::set<std::int64_t> ids_;
  std::int64_t highest_ = 0;
};

}  // namespace

DecisionsRead ParseDecisions(std::string_view text, const std::string& name) {
  DecisionsParser parser(name);
  for (const std::string_view line : SplitLines(text)) parser.Line(line);
  return parser.Finish();
}

DecisionsRead ReadDecisions(const std::string& path) {
  std::optional<InputFile> file;
  try {
    file.emplace(path);
  } catch (const IoError& error) {
    if (error.code() == ENOENT) return {};
    throw;
  }
  DecisionsParser parser(path);
  // LineReader also ends a line at a lone CR, which no line we write holds (paths escape it).
  LineReader lines(*file);
  std::string line;
  while (lines.ReadLine(line)) parser.Line(line);
  return parser.Finish();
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
