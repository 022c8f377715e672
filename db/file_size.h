#pragma once
// The file-size and file-state queries of the loading phase and the existence test of the
// optimisation.

#include <cstdint>
#include <optional>
#include <string>

namespace duovex {

// The size in bytes of the file at `path` (symbolic links followed), or -1 when nothing
// exists there, it cannot be examined, or it is a folder.
std::int64_t QueryFileSize(const std::string& path);

// Size, modification and inode change times and inode number of a file, from one query.
struct FileState {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;  // nanoseconds since the epoch
  std::int64_t ctime_ns = 0;
  std::uint64_t inode = 0;
};

// Nothing where QueryFileSize gives -1.
std::optional<FileState> QueryFileState(const std::string& path);

// False only when the path certainly names no file: nothing exists there (ENOENT, ENOTDIR) or
// it is a folder. Any other failure (permission, I/O error, an unmounted share) counts as
// existing, so that an optimisation never drops the fingerprint of a file it merely could not
// see.
bool FileMayExist(const std::string& path);

}  // namespace duovex
