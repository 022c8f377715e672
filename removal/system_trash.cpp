#include "removal/system_trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "core/path_parts.h"
#include "removal/file_move.h"
#include "removal/local_time.h"

namespace duovex {
namespace {

// Names tried before giving up on a trash that is full of one name.
constexpr int kNameTries = 100000;

constexpr char kHex[] = "0123456789ABCDEF";

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates one folder 0700 when missing; 0 when it is (now) a real folder, not a link.
int EnsureFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int EnsureFolderTree(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error && error.value() != EEXIST) return error.value();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The device of the nearest existing folder on the way up from `path`.
int DeviceOfNearest(std::string path, dev_t& device) {
  for (;;) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      device = info.st_dev;
      return 0;
    }
    if (errno != ENOENT || path == "/" || path == ".") return errno;
    path = ParentOf(path);
  }
}

// The top folder of the file system that holds `folder` (an absolute path without links).
std::string TopFolderOf(std::string folder, dev_t device) {
  while (folder != "/") {
    const std::string parent = ParentOf(folder);
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) return folder;
    folder = parent;
  }
  return folder;
}

struct TrashFolder {
  std::string root;  // holds files/ and info/
  std::string top;   // empty for the home trash
};

int PrepareTrash(const TrashFolder& trash) {
  if (const int error = EnsureFolder(trash.root)) return error;
  if (const int error = EnsureFolder(trash.root + "/files")) return error;
  return EnsureFolder(trash.root + "/info");
}

// The per-user trash at the top of a file system other than the home one.
int TopTrash(const std::string& top, uid_t uid, TrashFolder& trash) {
  const std::string base = top == "/" ? "" : top;
  const std::string shared = base + "/.Trash";
  struct stat info {};
  if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
      (info.st_mode & S_ISVTX) != 0) {
    trash = {shared + "/" + std::to_string(uid), top};
    if (PrepareTrash(trash) == 0) return 0;
  }
  trash = {base + "/.Trash-" + std::to_string(uid), top};
  if (const int error = EnsureFolder(trash.root)) return error;
  // A folder someone else made in our name could be read by them.
  if (::lstat(trash.root.c_str(), &info) != 0) return errno;
  if (info.st_uid != uid) return EPERM;
  return PrepareTrash(trash);
}

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

// Creates the information file exclusively; EEXIST when the name is taken.
int WriteTrashInfo(const std::string& info_path, const std::string& original) {
  const int fd = ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  const std::string text = "[Trash Info]\nPath=" + PercentEncodePath(original) +
                           "\nDeletionDate=" + LocalTimeText() + "\n";
  int error = WriteAll(fd, text);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(info_path.c_str());
  return error;
}

}  // namespace

TrashHome TrashHome::FromEnvironment() {
  TrashHome home;
  home.uid = ::getuid();
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    home.data_home = xdg;
    return home;
  }
  const char* user_home = std::getenv("HOME");
  std::string base = user_home != nullptr ? user_home : "";
  if (base.empty()) {
    // getpwuid_r keeps no shared buffer of its own.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(home.uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
      base = found->pw_dir;
    }
  }
  // Without a home folder there is no home trash; MoveToTrash refuses rather than guess.
  if (!base.empty() && base.front() == '/') home.data_home = base + "/.local/share";
  return home;
}

std::string PercentEncodePath(const std::string& path) {
  std::string encoded;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') ||
                       std::string_view("-_.!~*'()/").find(c) != std::string_view::npos;
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

std::string TrashInfoPathOf(const std::string& trashed) {
  const std::string files = ParentOf(trashed);
  if (FileNameOf(files) != "files") return "";
  return ParentOf(files) + "/info/" + std::string(FileNameOf(trashed)) + ".trashinfo";
}

namespace {

// The trash a file goes to, made ready, with the file's path without links (`original`) and as
// its information file records it (`recorded`).
struct TrashPlace {
  TrashFolder trash;
  std::string original;
  std::string recorded;
};

int PlaceInTrash(const std::string& path, const TrashHome& home, TrashPlace& place) {
  const std::string_view name = FileNameOf(path);
  if (name.empty() || name == "." || name == "..") return EINVAL;
  // A relative or empty data home would put a trash wherever the process happens to run.
  if (home.data_home.empty() || home.data_home.front() != '/') return EINVAL;
  // The information file names the file by a path without links, so that its folder is found
  // again and the top folder of its file system is judged rightly.
  char resolved[PATH_MAX];
  if (::realpath(ParentOf(path).c_str(), resolved) == nullptr) return errno;
  const std::string folder = resolved;
  const std::string original = (folder == "/" ? "" : folder) + "/" + std::string(name);
  struct stat info {};
  if (::lstat(original.c_str(), &info) != 0) return errno;

  TrashFolder trash;
  dev_t home_device = 0;
  const std::string home_trash = home.data_home + "/Trash";
  if (DeviceOfNearest(home_trash, home_device) == 0 && home_device == info.st_dev) {
    if (const int error = EnsureFolderTree(home.data_home)) return error;
    trash = {home_trash, ""};
    if (const int error = PrepareTrash(trash)) return error;
  } else if (const int error = TopTrash(TopFolderOf(folder, info.st_dev), home.uid, trash)) {
    return error;
  }
  const std::string recorded =
      trash.top.empty() ? original : original.substr(trash.top == "/" ? 1 : trash.top.size() + 1);
  place = {trash, original, recorded};
  return 0;
}

}  // namespace

std::string TrashTargetOf(const std::string& path, const TrashHome& home) {
  TrashPlace place;
  if (PlaceInTrash(path, home, place) != 0) return "";
  return place.trash.root + "/files/" + std::string(FileNameOf(path));
}

int MoveToTrash(const std::string& path, const TrashHome& home, std::string& trashed) {
  TrashPlace place;
  if (const int error = PlaceInTrash(path, home, place)) return error;
  const TrashFolder& trash = place.trash;
  const std::string& original = place.original;
  const std::string& recorded = place.recorded;
  const std::string_view name = FileNameOf(path);
  const std::string_view extension = ExtensionOf(name);
  const std::string base(name.substr(0, name.size() - extension.size()));
  for (int n = -1; n < kNameTries; ++n) {
    const std::string candidate =
        n < 0 ? std::string(name) : base + "_" + std::to_string(n) + std::string(extension);
    const std::string info_path = trash.root + "/info/" + candidate + ".trashinfo";
    int error = WriteTrashInfo(info_path, recorded);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    const std::string target = trash.root + "/files/" + candidate;
    error = MoveWithoutReplacing(original, target);
    if (error == 0) {
      trashed = target;
      return 0;
    }
    ::unlink(info_path.c_str());
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

}  // namespace duovex
