#pragma once
// The one way the engine opens a file it did not write itself (pictures, database files,
// results files, settings). Such a path may name anything: a FIFO or a device named like a
// picture must neither block the open nor be read, so the file is opened with O_NONBLOCK and
// refused unless fstat says it is a regular file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace duovex {

class RegularFile {
 public:
  // Throws IoError when the file cannot be opened (a folder gives EISDIR) and FormatError
  // naming the file when it is anything else but a regular file.
  explicit RegularFile(std::string path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  const std::string& path() const { return path_; }
  // The open descriptor, for a library that opens files by name ("/proc/self/fd/N").
  int descriptor() const { return fd_; }
  // The size fstat gave at the open.
  std::int64_t size() const { return size_; }
  // Reads up to `size` bytes; 0 only at the end of the file. Throws IoError.
  std::size_t ReadSome(void* data, std::size_t size);
  // Reads until `size` bytes or the end of the file; returns how many it got.
  std::size_t ReadUpTo(void* data, std::size_t size);
  // The same from `offset` on, leaving the file position as it is: several threads may read
  // parts of one file side by side.
  std::size_t ReadUpToAt(std::int64_t offset, void* data, std::size_t size) const;

 private:
  std::string path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// Up to `bytes` bytes from the start of the regular file `path`; empty when it cannot be opened
// or read (a missing file, a FIFO, no memory), for readers that treat such a file as saying
// nothing.
std::vector<std::uint8_t> ReadHeadOrNothing(const std::string& path, std::size_t bytes);

// The size of the regular file `path` names (links followed), or nothing when it is missing or
// anything else. Only a stat: the file is not opened.
std::optional<std::int64_t> RegularFileSize(const std::string& path);
inline bool IsRegularFile(const std::string& path) { return RegularFileSize(path).has_value(); }

}  // namespace duovex
