#include "removal/file_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace duovex {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Close() {  // safe to call twice; returns 0 or errno
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

int CopyContent(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += put;
    }
  }
}

namespace {

int LinkThenUnlink(const std::string& source, const std::string& target) {
  if (::link(source.c_str(), target.c_str()) != 0) return errno;
  if (::unlink(source.c_str()) != 0) {
    const int error = errno;
    ::unlink(target.c_str());  // the second name we just made; the source is untouched
    return error;
  }
  return 0;
}

}  // namespace

int CopyThenRemove(const std::string& source, const std::string& target) {
  Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.get() < 0) return errno;
  struct stat info {};
  if (::fstat(from.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EISDIR;
  Descriptor to(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
  if (to.get() < 0) return errno;

  int error = CopyContent(from.get(), to.get());
  // A move keeps the file's times; the database knows a file again by them.
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (error == 0 && ::futimens(to.get(), times) != 0) error = errno;
  if (error == 0 && ::fsync(to.get()) != 0) error = errno;
  if (const int close_error = to.Close(); error == 0) error = close_error;
  if (error == 0 && ::unlink(source.c_str()) != 0) error = errno;
  // Only our own, incomplete or redundant copy is removed; the source is then still in place.
  if (error != 0) ::unlink(target.c_str());
  return error;
}

int MoveWithoutReplacing(const std::string& source, const std::string& target) {
  int error = 0;
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  error = errno;
  // Some file systems (and old kernels) do not know the flag; a hard link fails with EEXIST
  // just as well.
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    error = LinkThenUnlink(source, target);
    // File systems without hard links: copy within the same file system.
    if (error == EPERM || error == EOPNOTSUPP) error = CopyThenRemove(source, target);
  }
  if (error == EXDEV) error = CopyThenRemove(source, target);
  return error;
}

}  // namespace duovex
