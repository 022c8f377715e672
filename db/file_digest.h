#pragma once
// Size and CRC-32 of a file's bytes: what a commit record keeps of each file it names, so that
// a start can tell a complete file from one a kill cut short.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace duovex {

struct FileDigest {
  std::int64_t size = 0;
  std::uint32_t crc = 0;
  bool operator==(const FileDigest&) const = default;

  // Takes in the next bytes of the file.
  void Extend(const void* data, std::size_t count);
};

// The digest of the regular file at `path`; nothing when it is missing, not a regular file or
// cannot be read to its end.
std::optional<FileDigest> DigestOfFile(const std::string& path);

}  // namespace duovex
