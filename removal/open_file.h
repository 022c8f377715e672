#pragma once
// A file descriptor closed when it goes out of scope.

#include <unistd.h>

#include <cerrno>

namespace duovex {

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return fd_; }
  // Closes now, for the caller to see a failed close (a write lost); 0 or errno. Safe twice.
  int Close() {
    const int result = fd_ >= 0 && ::close(fd_) != 0 ? errno : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

}  // namespace duovex
