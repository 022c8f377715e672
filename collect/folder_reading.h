#pragma once
// The reading of one folder, shared by the one-thread walk (collect/scan_folder.h) and the walk
// read ahead on the pool's threads (collect/walk_ahead.h): opening it, telling whether it is a
// pseudo file system, and listing its pictures and subfolders. Nothing here pumps messages or
// logs, so it may run on any thread; what the walk would log comes back as notes.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "collect/collected_file.h"
#include "collect/scan_folder.h"

namespace duovex {

struct FolderId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FolderId&) const = default;
};

struct WalkOptions {
  bool include_subfolders = false;
  std::int32_t tag = 0;
  bool extra_formats = false;
  bool raw_formats = false;
};

// The matches of one directory read, per extension in listing order.
using ExtensionGroups = std::array<std::vector<CollectedFile>, std::size(kImageExtensions)>;

struct Subfolder {
  std::string name;
  bool is_link;
};

// The path a folder's entries are named under: "/" already ends with the separator and gets
// no second one.
std::string FolderBase(const std::string& path);

// One folder, opened and examined; the descriptor is closed by Read or with the object.
class OpenedFolder {
 public:
  explicit OpenedFolder(const std::string& base);
  ~OpenedFolder();
  OpenedFolder(const OpenedFolder&) = delete;
  OpenedFolder& operator=(const OpenedFolder&) = delete;

  // False when the folder could not be opened or examined: it adds nothing and reports nothing.
  bool is_open() const { return fd_ >= 0; }
  FolderId id() const { return id_; }
  // A pseudo file system (proc, sysfs, devtmpfs, cgroup and the like) entered from another file
  // system; parent_device is the device of the folder the path was found in, 0 for the entry.
  bool IsPseudoEnteredFrom(dev_t parent_device) const;
  // Lists the folder and closes it: pictures appended to `matches` per extension, subfolders to
  // enter (only with include_subfolders) in byte order, a note per picture or folder whose name
  // cannot be stored. False when the folder could not be listed at all.
  bool Read(const std::string& base, const WalkOptions& options, ExtensionGroups& matches,
            std::vector<std::string>& notes, std::vector<Subfolder>& subfolders);

 private:
  int fd_ = -1;
  FolderId id_{};
};

}  // namespace duovex
