#include "image/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"

namespace duovex {
namespace {

// The largest accepted image, 400 megapixels at 32 bits per pixel, plus room for headers.
constexpr std::uint64_t kMaxImageFileBytes = 1'700'000'000;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::vector<std::uint8_t> ReadImageFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw IoError(errno, path, "Cannot open");
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw IoError(errno, path, "Cannot read");
  // A folder named like an image opens fine on Linux; only the read would fail.
  if (S_ISDIR(info.st_mode)) throw IoError(EISDIR, path, "Cannot read");
  if (!S_ISREG(info.st_mode)) throw FormatError(path + ": not a regular file");
  if (info.st_size == 0) throw FormatError(path + ": empty file");
  if (static_cast<std::uint64_t>(info.st_size) > kMaxImageFileBytes) {
    throw FormatError(path + ": file too large for an image (" + std::to_string(info.st_size) +
                      " bytes)");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw IoError(errno, path, "Cannot read");
    }
    if (got == 0) break;  // the file shrank while we read it
    done += static_cast<std::size_t>(got);
  }
  if (done == 0) throw FormatError(path + ": empty file");
  bytes.resize(done);
  return bytes;
}

}  // namespace duovex
