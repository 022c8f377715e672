#pragma once
// The exclusive lock that keeps two Duovex processes (two command lines, or a command line and
// the desktop program) from writing one Data folder at the same time.

#include <string>

namespace duovex {

inline constexpr const char* kLockFileName = "duovex.lock";

// "The database in DIR is in use by another Duovex process.", DIR without a trailing separator.
std::string DatabaseInUseMessage(const std::string& data_folder);

// Holds a non-blocking flock on <data_folder>duovex.lock for its lifetime. flock (not fcntl)
// because its locks belong to the open file, not the process: a second database object in the
// same process is refused as well, which is what tests and an embedded second instance need.
class DatabaseLock {
 public:
  // Throws Error with DatabaseInUseMessage when another holder has the lock, IoError when the
  // lock file cannot be opened. Creates only the lock file, never a database file.
  explicit DatabaseLock(const std::string& data_folder);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace duovex
