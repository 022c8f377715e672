#include "collect/scan_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>

namespace duovex {
namespace {

constexpr std::size_t kExtensionCount = std::size(kImageExtensions);

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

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
  std::vector<FolderId> current;  // the folders from the entry down to the one being read
  ExtensionGroups matches;
};

// What a directory entry is. The listing's type answers for most entries; a symbolic link
// (which may lead to a folder) or a file system that leaves the type unknown costs a stat.
struct EntryFacts {
  bool is_folder = false;
  bool is_link = false;
  bool inode_known = false;
  std::uint64_t inode = 0;
};

EntryFacts FollowLink(int dir_fd, const char* name) {
  EntryFacts facts;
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

EntryFacts Inspect(int dir_fd, const dirent& entry) {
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

// Fills walk.matches and returns the names of the subfolders to enter, in listing order.
std::vector<std::string> ReadListing(Walk& walk, DIR* dir, const std::string& base) {
  std::vector<std::string> subfolders;
  const int dir_fd = ::dirfd(dir);
  // A read error part-way keeps what was listed before it, like a listing that stops early.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name == "." || name == "..") continue;
    // Such a path cannot be written to the line-based database and results files.
    if (HasLineBreak(name)) continue;
    const int extension = MatchImageExtension(name, walk.extra_formats);
    const bool may_enter = walk.include_subfolders && name.front() != '.';
    if (extension < 0 && !may_enter) continue;

    const EntryFacts facts = Inspect(dir_fd, *entry);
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
    if (may_enter && facts.is_folder) subfolders.emplace_back(name);
  }
  return subfolders;
}

void WalkFolder(Walk& walk, const std::string& path) {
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
  // A link back to a folder on the current walk would recurse without end.
  const FolderId id{st.st_dev, st.st_ino};
  if (std::find(walk.current.begin(), walk.current.end(), id) != walk.current.end()) {
    ::close(fd);
    return;
  }
  DirHandle dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  const std::vector<std::string> subfolders = ReadListing(walk, dir.get(), base);
  // Closed before descending, so a deep tree never holds one descriptor per level.
  dir.reset();

  for (std::vector<CollectedFile>& group : walk.matches) {
    for (CollectedFile& file : group) walk.files.push_back(std::move(file));
    group.clear();
  }
  if (!walk.include_subfolders) return;
  walk.current.push_back(id);
  for (const std::string& name : subfolders) WalkFolder(walk, base + name);
  walk.current.pop_back();
}

bool EndsWithFolded(std::string_view name, std::string_view lower_suffix) {
  if (name.size() < lower_suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - lower_suffix.size());
  return std::equal(tail.begin(), tail.end(), lower_suffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + ('a' - 'A')) : a) == b;
  });
}

}  // namespace

int MatchImageExtension(std::string_view name, bool extra_formats) {
  const std::size_t count = extra_formats ? kExtensionCount : kStandardExtensionCount;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view extension = kImageExtensions[i];
    if (name.size() <= extension.size()) continue;
    if (name[name.size() - extension.size() - 1] != '.') continue;
    if (EndsWithFolded(name, extension)) return static_cast<int>(i);
  }
  return -1;
}

void ScanFolder(Status& status, CollectedFiles& files, const std::string& path,
                bool include_subfolders, std::int32_t tag, bool extra_formats) {
  // An empty or relative entry can only come from a hand-edited settings file. A relative one
  // would be read against whatever the working folder happens to be, and the paths it yields
  // would name other files in a process started elsewhere (results files, deletion).
  if (path.empty() || path.front() != '/') {
    status.ProcessMessages();
    status.ThrowIfCancelled();
    return;
  }
  Walk walk{status, files, include_subfolders, tag, extra_formats, {}, {}};
  WalkFolder(walk, path);
}

}  // namespace duovex
