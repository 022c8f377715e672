#pragma once
// The commit record of a set of files: the name, size and CRC-32 of every member's new content,
// closed by a line with the CRC-32 of the lines before it. A record that is cut short or
// altered does not parse, and then counts as never written.
//
//   duovex-commit 1
//   <size> <crc32, 8 hex digits> <member name>     one line per member
//   end <crc32 of the bytes above, 8 hex digits>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/file_digest.h"

namespace duovex {

struct CommitEntry {
  std::string name;  // a plain file name in the set's folder
  FileDigest digest;
  bool operator==(const CommitEntry&) const = default;
};

// The longest record that is read: a few lines per member, far below this.
inline constexpr std::size_t kMaxCommitRecordSize = 64 * 1024;

std::string FormatCommitRecord(const std::vector<CommitEntry>& entries);

// Nothing unless `text` is one complete record whose names are plain file names, each once.
std::optional<std::vector<CommitEntry>> ParseCommitRecord(std::string_view text);

// A name that stays inside its folder: not empty, no separator, no line break, not . or ..
bool IsPlainFileName(std::string_view name);

}  // namespace duovex
