/*
 * Turns a list of commit entries into the text of a commit record and back. The parser checks the
 * frame and the checksum first and reads member lines only after that, so it returns the whole
 * list or nothing. Names are checked on parsing, not on formatting.
 */
#include "db/commit_record.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>

namespace duovex {
namespace {

constexpr std::string_view kHeader = "duovex-commit 1\n";
constexpr std::string_view kEndPrefix = "end ";

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

std::uint32_t CrcOf(std::string_view bytes) {
  FileDigest digest;
  digest.Extend(bytes.data(), bytes.size());
  return digest.crc;
}

// Reads exactly the whole of `text` as an unsigned number in `base`.
template <typename Number>
bool ParseWhole(std::string_view text, int base, Number& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // Stopping early is a failure, so "12x" in base 10 is refused although 12 was read.
  return error == std::errc() && stop == end;
}

std::optional<CommitEntry> ParseEntry(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  CommitEntry entry;
  std::uint64_t size = 0;
  const std::string_view crc = line.substr(first + 1, second - first - 1);
  // Read as unsigned so that a minus sign fails; the upper bound keeps the later cast to a signed
  // size from wrapping.
  if (!ParseWhole(line.substr(0, first), 10, size) || size > INT64_MAX) return std::nullopt;
  if (crc.size() != 8 || !ParseWhole(crc, 16, entry.digest.crc)) return std::nullopt;
  entry.digest.size = static_cast<std::int64_t>(size);
  // The name is the rest of the line, so it may hold spaces: "5 0000000a a b" names "a b".
  entry.name = std::string(line.substr(second + 1));
  if (!IsPlainFileName(entry.name)) return std::nullopt;
  return entry;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  // The explicit length 4 keeps the NUL in the set; without it the literal would end there.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\r\n\0", 4)) == std::string_view::npos;
}

std::string FormatCommitRecord(const std::vector<CommitEntry>& entries) {
  std::string text(kHeader);
  for (const CommitEntry& entry : entries) {
    text +=
        std::to_string(entry.digest.size) + ' ' + Hex8(entry.digest.crc) + ' ' + entry.name + '\n';
  }
  // The checksum is taken before the append changes the text, so it covers the header and member
  // lines only.
  text += std::string(kEndPrefix) + Hex8(CrcOf(text)) + '\n';
  return text;
}

std::optional<std::vector<CommitEntry>> ParseCommitRecord(std::string_view text) {
  if (text.size() > kMaxCommitRecordSize || !text.starts_with(kHeader) || !text.ends_with('\n')) {
    return std::nullopt;
  }
  // The end line is the last line; everything before it is covered by its checksum.
  const std::size_t end_line = text.rfind('\n', text.size() - 2) + 1;
  // With the header alone, the search finds no earlier line break, end_line becomes 0 and the
  // prefix test below fails.
  const std::string_view body = text.substr(0, end_line);
  const std::string_view end = text.substr(end_line, text.size() - end_line - 1);
  std::uint32_t crc = 0;
  if (!end.starts_with(kEndPrefix) || end.size() != kEndPrefix.size() + 8 ||
      !ParseWhole(end.substr(kEndPrefix.size()), 16, crc) || crc != CrcOf(body)) {
    return std::nullopt;
  }

  std::vector<CommitEntry> entries;
  std::set<std::string> names;
  for (std::size_t at = kHeader.size(); at < body.size();) {
    // Always found, since the body ends with a line break.
    const std::size_t line_end = body.find('\n', at);
    std::optional<CommitEntry> entry = ParseEntry(body.substr(at, line_end - at));
    if (!entry || !names.insert(entry->name).second) return std::nullopt;
    entries.push_back(std::move(*entry));
    at = line_end + 1;
  }
  // A record without members gives an empty list, which differs from nothing.
  return entries;
}

}  // namespace duovex
