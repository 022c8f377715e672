#pragma once
// The content hash the removal journal keeps for every removed file (XXH3, 128 bits), so that a
// restore can tell whether it brings back the same bytes.

#include <string>
#include <vector>

namespace duovex {

// 32 lower-case hex digits of the file's content. Returns 0 and sets `hex`, or the errno value
// of the open or read that failed (`hex` is then left as it was). Follows no special files:
// anything but a regular file gives EINVAL.
int HashFileContent(const std::string& path, std::string& hex);
// The same for an open file, read from its current offset to its end.
int HashOpenFile(int fd, std::string& hex);
// The same, reading through `buffer` (grown as needed), so a caller hashing many small files
// neither allocates nor clears a buffer for each.
int HashFileContent(const std::string& path, std::string& hex, std::vector<char>& buffer);
int HashOpenFile(int fd, std::string& hex, std::vector<char>& buffer);

}  // namespace duovex
