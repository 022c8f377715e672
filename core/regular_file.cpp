/*
 * Opens a path read-only, checks the open descriptor with fstat, and hands out bytes either from
 * the file position or from a given offset. Since the descriptor is checked and not the name, the
 * file examined is the file read, even if the path is replaced meanwhile. Failures surface as
 * exceptions, which ReadHeadOrNothing turns into an empty vector.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/error.h"

namespace duovex {
namespace {

const char* FileTypeName(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

}  // namespace

RegularFile::RegularFile(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw IoError(errno, path_, "Cannot open");
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    // Saved first because close may overwrite errno. From here on each throw closes the descriptor
    // by hand: the destructor does not run for an object whose constructor threw.
    const int code = errno;
    ::close(fd_);
    throw IoError(code, path_, "Cannot examine");
  }
  if (S_ISDIR(info.st_mode)) {  // a folder opens fine on Linux; only the read would fail
    ::close(fd_);
    throw IoError(EISDIR, path_, "Cannot read");
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw FormatError(path_ + ": not a regular file (" + FileTypeName(info.st_mode) + ")");
  }
  size_ = static_cast<std::int64_t>(info.st_size);
}

RegularFile::~RegularFile() { ::close(fd_); }

std::size_t RegularFile::ReadSome(void* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw IoError(errno, path_, "Cannot read");
  }
}

std::size_t RegularFile::ReadUpTo(void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  // A read may return less than asked, so 100 bytes can arrive as 60 and then 40; only 0 ends the
  // loop early.
  while (done < size) {
    const std::size_t got = ReadSome(bytes + done, size - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::size_t RegularFile::ReadUpToAt(std::int64_t offset, void* data, std::size_t size) const {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd_, bytes + done, size - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw IoError(errno, path_, "Cannot read");
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// The answer can be outdated by the time the file is opened; RegularFile therefore makes its own
// check.
std::optional<std::int64_t> RegularFileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace duovex

namespace duovex {

std::vector<std::uint8_t> ReadHeadOrNothing(const std::string& path, std::size_t bytes) {
  try {
    RegularFile file(path);
    std::vector<std::uint8_t> head(bytes);
    // Cuts the buffer to what was read: 64 bytes asked of a 10-byte file leave 10.
    head.resize(file.ReadUpTo(head.data(), head.size()));
    return head;
  } catch (const Error&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace duovex
