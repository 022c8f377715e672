#include "collect/folder_reading.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "core/tab_field.h"

namespace duovex {
namespace {

// The kernel's views of itself: a walk that wanders into one of them (through a link, or from
// "/") meets link mazes and endless files and never ends; no picture lives there.
constexpr unsigned long kPseudoFileSystems[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,        CGROUP_SUPER_MAGIC,      CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,    TRACEFS_MAGIC,      SECURITYFS_MAGIC,        PSTOREFS_MAGIC,
    BPF_FS_MAGIC,     DEVPTS_SUPER_MAGIC, 0x19800202 /* mqueue */, 0x62656570 /* configfs */,
    EFIVARFS_MAGIC,   SELINUX_MAGIC,      BINFMTFS_MAGIC,          0x65735543 /* fusectl */,
    NSFS_MAGIC,
};

// devtmpfs reports the type of a plain tmpfs; only the mount table tells them apart.
bool IsDeviceFileSystem(dev_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    fields >> id >> parent >> numbers;
    if (numbers != wanted) continue;
    const std::size_t dash = line.find(" - ");
    return dash != std::string::npos && line.compare(dash + 3, 9, "devtmpfs ") == 0;
  }
  return false;
}

bool IsPseudoFileSystem(int fd, dev_t device) {
  struct statfs facts {};
  if (::fstatfs(fd, &facts) != 0) return false;
  const auto type = static_cast<unsigned long>(facts.f_type);
  if (type == TMPFS_MAGIC) return IsDeviceFileSystem(device);
  return std::find(std::begin(kPseudoFileSystems), std::end(kPseudoFileSystems), type) !=
         std::end(kPseudoFileSystems);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// What a directory entry is. The listing's type answers for most entries; a symbolic link
// (which may lead to a folder) or a file system that leaves the type unknown costs a stat.
struct EntryInfo {
  bool is_folder = false;
  bool is_link = false;
  bool inode_known = false;
  std::uint64_t inode = 0;
};

EntryInfo FollowLink(int dir_fd, const char* name) {
  EntryInfo facts;
  facts.is_link = true;
  struct stat st;
  // A dangling link stays in the list with no identity; loading it fails later and drops it.
  if (::fstatat(dir_fd, name, &st, 0) == 0) {
    facts.is_folder = S_ISDIR(st.st_mode);
    facts.inode_known = true;
    facts.inode = st.st_ino;
  }
  return facts;
}

EntryInfo Inspect(int dir_fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR: return {.is_folder = true, .inode_known = true, .inode = entry.d_ino};
    case DT_LNK: return FollowLink(dir_fd, entry.d_name);
    case DT_UNKNOWN: {
      struct stat st;
      if (::fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
      if (S_ISLNK(st.st_mode)) return FollowLink(dir_fd, entry.d_name);
      return {.is_folder = S_ISDIR(st.st_mode), .inode_known = true, .inode = st.st_ino};
    }
    default: return {.inode_known = true, .inode = entry.d_ino};
  }
}

bool HasLineBreak(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace

std::string FolderBase(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path : path + '/';
}

OpenedFolder::OpenedFolder(const std::string& base) {
  const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  id_ = {st.st_dev, st.st_ino};
}

OpenedFolder::~OpenedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenedFolder::IsPseudoEnteredFrom(dev_t parent_device) const {
  // The entry itself is always read: a user who names such a folder gets what it holds.
  const bool other_file_system = parent_device != 0 && parent_device != id_.device;
  return other_file_system && IsPseudoFileSystem(fd_, id_.device);
}

bool OpenedFolder::Read(const std::string& base, const WalkOptions& options,
                        ExtensionGroups& matches, std::vector<std::string>& notes,
                        std::vector<Subfolder>& subfolders) {
  DirHandle dir(::fdopendir(fd_));
  if (!dir) return false;  // the descriptor is still ours and closes with the object
  fd_ = -1;
  const int dir_fd = ::dirfd(dir.get());
  // A read error part-way keeps what was listed before it, like a listing that stops early.
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name == "." || name == "..") continue;
    const int extension = MatchImageExtension(name, options.extra_formats, options.raw_formats);
    const bool may_enter = options.include_subfolders && name.front() != '.';
    if (extension < 0 && !may_enter) continue;

    const EntryInfo facts = Inspect(dir_fd, *entry);
    // Such a path cannot be written to the line-based database and results files. A picture or
    // a folder that would be read is named in the log, so it is not missed without a word.
    if (HasLineBreak(name)) {
      if (extension >= 0 || facts.is_folder) {
        notes.push_back(": " + EscapeTabField(base + std::string(name)) +
                        " is left out: a name with a line break cannot be stored");
      }
      continue;
    }
    if (extension >= 0) {
      // One allocation of the exact size ("base + name" would copy, then grow).
      std::string path;
      path.reserve(base.size() + name.size());
      path.append(base).append(name);
      // A folder whose name ends in an image extension is collected like a file.
      matches[extension].push_back({.path = std::move(path),
                                    .tag = options.tag,
                                    .inode_hint = facts.inode,
                                    .inode_known = facts.inode_known,
                                    .is_link = facts.is_link});
    }
    if (may_enter && facts.is_folder) subfolders.push_back({std::string(name), facts.is_link});
  }
  // In byte order, so which path of a folder is read does not depend on the order the file
  // system lists them in.
  std::sort(subfolders.begin(), subfolders.end(),
            [](const Subfolder& a, const Subfolder& b) { return a.name < b.name; });
  return true;
}

}  // namespace duovex
