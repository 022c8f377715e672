#include "collect/scan_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "core/tab_field.h"

namespace duovex {
namespace {

constexpr std::size_t kExtensionCount = std::size(kImageExtensions);

struct FolderId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FolderId&) const = default;
};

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

// The matches of one directory read, per extension in listing order. They are handed on
// before the walk descends, so one set of buffers serves every folder.
using ExtensionGroups = std::array<std::vector<CollectedFile>, kExtensionCount>;

struct Walk {
  Status& status;
  CollectedFiles& files;
  bool include_subfolders;
  std::int32_t tag;
  bool extra_formats;
  bool raw_formats;
  // Every folder read so far: links can make a maze in which the paths that avoid the current
  // walk are countless, so each folder is read once, under the first path that reaches it.
  std::set<FolderId> visited;
  // Links to folders, followed once every folder reachable without them has been read, so that
  // a folder is read under its own path wherever the entry holds it. With the device of the
  // folder that holds the link.
  std::vector<std::pair<std::string, dev_t>> links;
  ExtensionGroups matches;
};

struct Subfolder {
  std::string name;
  bool is_link;
};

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

// Fills walk.matches and returns the subfolders to enter, in listing order.
std::vector<Subfolder> ReadListing(Walk& walk, DIR* dir, const std::string& base) {
  std::vector<Subfolder> subfolders;
  const int dir_fd = ::dirfd(dir);
  // A read error part-way keeps what was listed before it, like a listing that stops early.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name == "." || name == "..") continue;
    const int extension = MatchImageExtension(name, walk.extra_formats, walk.raw_formats);
    const bool may_enter = walk.include_subfolders && name.front() != '.';
    if (extension < 0 && !may_enter) continue;

    const EntryInfo facts = Inspect(dir_fd, *entry);
    // Such a path cannot be written to the line-based database and results files. A picture or
    // a folder that would be read is named in the log, so it is not missed without a word.
    if (HasLineBreak(name)) {
      if (extension >= 0 || facts.is_folder) {
        walk.status.Log(": " + EscapeTabField(base + std::string(name)) +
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
      walk.matches[extension].push_back({.path = std::move(path),
                                         .tag = walk.tag,
                                         .inode_hint = facts.inode,
                                         .inode_known = facts.inode_known,
                                         .is_link = facts.is_link});
    }
    if (may_enter && facts.is_folder) subfolders.push_back({std::string(name), facts.is_link});
  }
  return subfolders;
}

// parent_device: the device of the folder the path was found in; 0 for the entry itself.
void WalkFolder(Walk& walk, const std::string& path, dev_t parent_device) {
  walk.status.ProcessMessages();
  walk.status.ThrowIfCancelled();

  // The root "/" already ends with the separator and gets no second one.
  const std::string base = path.back() == '/' ? path : path + '/';
  const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return;
  }
  const FolderId id{st.st_dev, st.st_ino};
  // A folder read before (a link back up the walk, or another way into the same folder), or a
  // pseudo file system entered from another file system. The entry itself is always read: a
  // user who names such a folder gets what it holds.
  const bool other_file_system = parent_device != 0 && parent_device != st.st_dev;
  if (walk.visited.contains(id) || (other_file_system && IsPseudoFileSystem(fd, st.st_dev))) {
    ::close(fd);
    return;
  }
  walk.visited.insert(id);
  DirHandle dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  std::vector<Subfolder> subfolders = ReadListing(walk, dir.get(), base);
  // Closed before descending, so a deep tree never holds one descriptor per level.
  dir.reset();

  for (std::vector<CollectedFile>& group : walk.matches) {
    for (CollectedFile& file : group) walk.files.push_back(std::move(file));
    group.clear();
  }
  if (!walk.include_subfolders) return;
  // In byte order, so which path of a folder is read does not depend on the order the file
  // system lists them in.
  std::sort(subfolders.begin(), subfolders.end(),
            [](const Subfolder& a, const Subfolder& b) { return a.name < b.name; });
  for (const Subfolder& subfolder : subfolders) {
    if (subfolder.is_link) {
      walk.links.emplace_back(base + subfolder.name, st.st_dev);
    } else {
      WalkFolder(walk, base + subfolder.name, st.st_dev);
    }
  }
}

bool EndsWithFolded(std::string_view name, std::string_view lower_suffix) {
  if (name.size() < lower_suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - lower_suffix.size());
  return std::equal(tail.begin(), tail.end(), lower_suffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + ('a' - 'A')) : a) == b;
  });
}

}  // namespace

int MatchImageExtension(std::string_view name, bool extra_formats, bool raw_formats) {
  const std::size_t count = raw_formats ? kExtensionCount : kRawExtensionStart;
  for (std::size_t i = 0; i < count; ++i) {
    if (!extra_formats && i >= kStandardExtensionCount && i < kRawExtensionStart) continue;
    const std::string_view extension = kImageExtensions[i];
    if (name.size() <= extension.size()) continue;
    if (name[name.size() - extension.size() - 1] != '.') continue;
    if (EndsWithFolded(name, extension)) return static_cast<int>(i);
  }
  return -1;
}

void ScanFolder(Status& status, CollectedFiles& files, const std::string& path,
                bool include_subfolders, std::int32_t tag, bool extra_formats, bool raw_formats) {
  // An empty or relative entry can only come from a hand-edited settings file. A relative one
  // would be read against whatever the working folder happens to be, and the paths it yields
  // would name other files in a process started elsewhere (results files, deletion).
  if (path.empty() || path.front() != '/') {
    status.ProcessMessages();
    status.ThrowIfCancelled();
    return;
  }
  Walk walk{status, files, include_subfolders, tag, extra_formats, raw_formats, {}, {}, {}};
  WalkFolder(walk, path, 0);
  // Links found while following links join the end, so this reads breadth first by link count.
  for (std::size_t i = 0; i < walk.links.size(); ++i) {
    const auto [link, device] = walk.links[i];
    WalkFolder(walk, link, device);
  }
}

}  // namespace duovex
