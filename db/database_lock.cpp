#include "db/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"

namespace duovex {

std::string DatabaseInUseMessage(const std::string& data_folder) {
  std::string folder = data_folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return "The database in " + folder + " is in use by another Duovex process.";
}

DatabaseLock::DatabaseLock(const std::string& data_folder) {
  const std::string path = data_folder + kLockFileName;
  // O_NONBLOCK: a FIFO planted under the lock file's name must not hang the start.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) throw IoError(errno, path, "Cannot open the lock file");
  int result;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int code = errno;
    ::close(fd_);
    fd_ = -1;
    if (code == EWOULDBLOCK) throw Error(DatabaseInUseMessage(data_folder));
    throw IoError(code, path, "Cannot lock");
  }
}

DatabaseLock::~DatabaseLock() {
  // Closing the last descriptor of the open file releases the flock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace duovex
