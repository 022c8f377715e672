/*
 * Turns one stat call per query into a size, a state or an existence verdict; symbolic links are
 * followed and a folder counts as no file in all three.
 */
#include "db/file_size.h"

#include <sys/stat.h>

#include <cerrno>

namespace duovex {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
  // 2000000005.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 +
         static_cast<std::int64_t>(time.tv_nsec);
}

}  // namespace

std::int64_t QueryFileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  if (S_ISDIR(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

std::optional<FileState> QueryFileState(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
  return FileState{.size = static_cast<std::int64_t>(info.st_size),
                   .mtime_ns = Nanoseconds(info.st_mtim),
                   .ctime_ns = Nanoseconds(info.st_ctim),
                   .inode = static_cast<std::uint64_t>(info.st_ino)};
}

bool FileMayExist(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
  // errno still belongs to the stat above; another call in between could overwrite it.
  return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace duovex
