#include "removal/replacement.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/error.h"
#include "removal/content_hash.h"
#include "removal/open_file.h"

namespace duovex {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads until `size` bytes or the end; -1 on an error.
ssize_t ReadFully(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// 0 when the two files hold the same bytes, 1 when they differ, or -errno.
int CompareBytes(const std::string& a, const std::string& b) {
  const OpenFile first(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  const OpenFile second(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
  if (first.get() < 0 || second.get() < 0) return -errno;
  std::vector<char> left(1 << 16);
  std::vector<char> right(1 << 16);
  for (;;) {
    const ssize_t got_left = ReadFully(first.get(), left.data(), left.size());
    const ssize_t got_right = ReadFully(second.get(), right.data(), right.size());
    if (got_left < 0 || got_right < 0) return -EIO;
    if (got_left != got_right) return 1;
    if (got_left == 0) return 0;
    if (std::memcmp(left.data(), right.data(), static_cast<std::size_t>(got_left)) != 0) return 1;
  }
}

std::string TempName(const char* kind, const std::string& path, std::int64_t action) {
  char tail[64];
  std::snprintf(tail, sizeof tail, "/.duovex-%s-%08x-%lld", kind,
                static_cast<unsigned>(XXH32(path.data(), path.size(), 0)),
                static_cast<long long>(action));
  return FolderOf(path) + tail;
}

int SyncFolder(const std::string& path) {
  const OpenFile folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return errno;
  return ::fsync(folder.get()) == 0 ? 0 : errno;
}

int MakeReflink(const std::string& kept, const std::string& temp, const struct stat& replaced) {
  const OpenFile from(::open(kept.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.get() < 0) return errno;
  OpenFile to(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (to.get() < 0) return errno;
  int error = ::ioctl(to.get(), FICLONE, from.get()) == 0 ? 0 : errno;
  // Whatever the kernel says when it cannot clone, the cause is a file system without clones.
  if (error == EINVAL || error == ENOTTY || error == EXDEV || error == ENOSYS) error = EOPNOTSUPP;
  if (error == 0) {
    // The owner only where allowed (running as root); the mode and times always.
    if (::fchown(to.get(), replaced.st_uid, replaced.st_gid) != 0) {
      // Not allowed to a user: the clone is then theirs, as a copy of theirs would be.
    }
    if (::fchmod(to.get(), replaced.st_mode & 07777) != 0) error = errno;
  }
  const struct timespec times[2] = {replaced.st_atim, replaced.st_mtim};
  if (error == 0 && ::futimens(to.get(), times) != 0) error = errno;
  if (error == 0 && ::fsync(to.get()) != 0) error = errno;
  if (const int close_error = to.Close(); error == 0) error = close_error;
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

// The relative path from the folder of `path` to `kept`, both through their real folders, so
// that links among the folders above cannot make it lead elsewhere.
std::optional<std::string> RelativeTarget(const std::string& path, const std::string& kept) {
  std::error_code error;
  const std::filesystem::path from = std::filesystem::canonical(FolderOf(path), error);
  if (error) return std::nullopt;
  const std::filesystem::path to = std::filesystem::canonical(FolderOf(kept), error) /
                                   std::string(kept.substr(kept.rfind('/') + 1));
  if (error) return std::nullopt;
  std::string relative = to.lexically_relative(from).string();
  if (relative.empty()) return std::nullopt;
  return relative;
}

int MakeSymlink(const std::string& kept, const std::string& temp, const ReplacementCheck& check) {
  const std::optional<std::string> target = RelativeTarget(temp, kept);
  if (!target) return ENOENT;
  if (::symlink(target->c_str(), temp.c_str()) != 0) return errno;
  // The link must lead to the kept file itself.
  struct stat reached {};
  int error = 0;
  if (::stat(temp.c_str(), &reached) != 0) {
    error = errno;
  } else if (reached.st_dev != check.kept.st_dev || reached.st_ino != check.kept.st_ino) {
    error = ELOOP;
  }
  const struct timespec times[2] = {check.replaced.st_atim, check.replaced.st_mtim};
  if (error == 0 && ::utimensat(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
  }
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

}  // namespace

std::optional<std::string> CheckReplacement(RemovalMethod kind, const std::string& replaced,
                                            const std::string& kept, ReplacementCheck& check) {
  if (kept.empty()) return "no identical copy to link to is known";
  if (::lstat(replaced.c_str(), &check.replaced) != 0) return SystemErrorText(errno);
  if (!S_ISREG(check.replaced.st_mode)) return "it is not a regular file";
  if (::stat(kept.c_str(), &check.kept) != 0) {
    return "its copy " + kept + " cannot be read: " + SystemErrorText(errno);
  }
  if (!S_ISREG(check.kept.st_mode)) return "its copy " + kept + " is not a regular file";
  if (check.replaced.st_dev == check.kept.st_dev && check.replaced.st_ino == check.kept.st_ino) {
    return "it is already the same file as " + kept;
  }
  const std::string differ = "it is not byte-identical to " + kept + ", so it is not replaced";
  check.differ = true;
  if (check.replaced.st_size != check.kept.st_size) return differ;
  check.differ = false;
  if (kind != RemovalMethod::kSymLink && check.replaced.st_dev != check.kept.st_dev) {
    return "it lies on another file system than " + kept + ", which a " +
           (kind == RemovalMethod::kHardLink ? "hard link" : "reflink") + " cannot cross";
  }
  if (const int error = HashFileContent(replaced, check.hash); error != 0) {
    return SystemErrorText(error);
  }
  // Through a link the kept file may be reached by, unlike the replaced file itself.
  check.differ = !HoldsContent(kept, check.hash, check.replaced.st_size);
  if (check.differ) return differ;
  const int compared = CompareBytes(replaced, kept);
  if (compared < 0) return SystemErrorText(-compared);
  check.differ = compared != 0;
  if (check.differ) return differ;
  return std::nullopt;
}

std::string ReplacementTempOf(const std::string& path, std::int64_t action) {
  return TempName("link", path, action);
}

std::string RestorationTempOf(const std::string& path, std::int64_t action) {
  return TempName("copy", path, action);
}

int MakeLinkAt(RemovalMethod kind, const std::string& kept, const std::string& temp,
               const ReplacementCheck& check) {
  switch (kind) {
    case RemovalMethod::kReflink: return MakeReflink(kept, temp, check.replaced);
    case RemovalMethod::kHardLink: return ::link(kept.c_str(), temp.c_str()) == 0 ? 0 : errno;
    case RemovalMethod::kSymLink: return MakeSymlink(kept, temp, check);
    default: break;
  }
  return EINVAL;
}

int PutLinkInPlace(const std::string& temp, const std::string& path,
                   const ReplacementCheck& check) {
  struct stat now {};
  const auto unchanged = [&] {
    return now.st_ino == check.replaced.st_ino && now.st_dev == check.replaced.st_dev &&
           now.st_size == check.replaced.st_size &&
           now.st_mtim.tv_sec == check.replaced.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == check.replaced.st_mtim.tv_nsec;
  };
  int error = ::lstat(path.c_str(), &now) == 0 ? 0 : errno;
  if (error == 0 && !unchanged()) error = ESTALE;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  // The rename is done; a failed flush of the folder only means a crash could undo it.
  SyncFolder(path);
  return 0;
}

std::int64_t FreedByReplacing(const struct stat& replaced) {
  return replaced.st_nlink <= 1 ? static_cast<std::int64_t>(replaced.st_blocks) * 512 : 0;
}

ReplacedFile ReplacedFileOf(const struct stat& info) {
  return {.mode = static_cast<std::uint32_t>(info.st_mode & 07777),
          .atime_ns =
              static_cast<std::int64_t>(info.st_atim.tv_sec) * 1000000000 + info.st_atim.tv_nsec,
          .mtime_ns =
              static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          .inode = static_cast<std::uint64_t>(info.st_ino)};
}

bool HoldsContent(const std::string& path, const std::string& hash, std::int64_t size) {
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || info.st_size != size) return false;
  std::string found;
  return hash == "-" || (HashOpenFile(file.get(), found) == 0 && found == hash);
}

}  // namespace duovex
