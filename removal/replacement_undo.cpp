#include "removal/replacement_undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "removal/content_hash.h"
#include "removal/file_move.h"
#include "removal/open_file.h"
#include "removal/replacement.h"

namespace duovex {
namespace {

struct timespec TimeOf(std::int64_t ns) {
  struct timespec time {};
  time.tv_sec = static_cast<time_t>(ns / 1000000000);
  time.tv_nsec = static_cast<long>(ns % 1000000000);
  if (time.tv_nsec < 0) {
    time.tv_nsec += 1000000000;
    --time.tv_sec;
  }
  return time;
}

// A temporary name left by a kill is removed only when it holds nothing but a copy of bytes
// that are still at the path: ours, then, and of no use.
int ClearLeftover(const std::string& temp, const RemovalRecord& r) {
  struct stat info {};
  if (::lstat(temp.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return EEXIST;
  if (!HoldsContent(temp, r.hash, r.size)) return EEXIST;
  return ::unlink(temp.c_str()) == 0 ? 0 : errno;
}

// The copy under `temp`, with the journal's mode and times, flushed. 0 or errno.
int WriteCopy(int from, const std::string& temp, const RemovalRecord& r) {
  OpenFile to(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (to.get() < 0) return errno;
  int error = ::lseek(from, 0, SEEK_SET) == 0 ? CopyContent(from, to.get()) : errno;
  if (error == 0 && ::fchmod(to.get(), r.replaced.mode & 07777) != 0) error = errno;
  const struct timespec times[2] = {TimeOf(r.replaced.atime_ns), TimeOf(r.replaced.mtime_ns)};
  if (error == 0 && ::futimens(to.get(), times) != 0) error = errno;
  if (error == 0 && ::fsync(to.get()) != 0) error = errno;
  if (const int close_error = to.Close(); error == 0) error = close_error;
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

}  // namespace

ReplacementUndo UndoReplacement(const RemovalRecord& r) {
  const std::string& path = r.original;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    return {.kind = Settlement::kMissing,
            .line = path + " cannot be restored: it is no longer there."};
  }
  const OpenFile from(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.get() < 0) {
    return {.kind = Settlement::kMissing,
            .line = path + " cannot be restored: its bytes cannot be read (" +
                    SystemErrorText(errno) + ")."};
  }
  std::string hash;
  struct stat info {};
  const bool same = ::fstat(from.get(), &info) == 0 && S_ISREG(info.st_mode) &&
                    info.st_size == r.size &&
                    (r.hash == "-" || (HashOpenFile(from.get(), hash) == 0 && hash == r.hash));
  if (!same) {
    return {.kind = Settlement::kChanged,
            .line = path +
                    " is not restored: it no longer holds the replaced file's bytes; it "
                    "is left as it is."};
  }
  const std::string temp = RestorationTempOf(path, r.action);
  int error = ClearLeftover(temp, r);
  if (error == 0) error = WriteCopy(from.get(), temp, r);
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
  }
  if (error != 0) {
    return {.failed = true, .line = "Could not restore " + path + ": " + SystemErrorText(error)};
  }
  return {};
}

bool ReplacementHappened(const RemovalRecord& r) {
  const std::string temp = ReplacementTempOf(r.original, r.action);
  struct stat left {};
  // The link under its temporary name, never renamed: it leads to (or is) the kept file.
  if (::lstat(temp.c_str(), &left) == 0 && HoldsContent(temp, r.hash, r.size)) {
    ::unlink(temp.c_str());
  }
  struct stat now {};
  if (::lstat(r.original.c_str(), &now) != 0) return false;
  return now.st_ino != r.replaced.inode && HoldsContent(r.original, r.hash, r.size);
}

}  // namespace duovex
