#include "collect/scan_folder.h"

#include <algorithm>

#include "collect/folder_walk.h"

namespace duovex {
namespace {

constexpr std::size_t kExtensionCount = std::size(kImageExtensions);

void WalkFolder(FolderWalk& walk, const std::string& path, dev_t parent_device) {
  walk.status.ProcessMessages();
  walk.status.ThrowIfCancelled();
  ReadAndDescend(walk, path, parent_device);
}

bool EndsWithFolded(std::string_view name, std::string_view lower_suffix) {
  if (name.size() < lower_suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - lower_suffix.size());
  return std::equal(tail.begin(), tail.end(), lower_suffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + ('a' - 'A')) : a) == b;
  });
}

}  // namespace

void ReadAndDescend(FolderWalk& walk, const std::string& path, dev_t parent_device) {
  const std::string base = FolderBase(path);
  OpenedFolder folder(base);
  if (!folder.is_open()) return;
  const FolderId id = folder.id();
  // A folder read before (a link back up the walk, or another way into the same folder), or a
  // pseudo file system entered from another file system.
  if (walk.visited.contains(id) || folder.IsPseudoEnteredFrom(parent_device)) return;
  walk.visited.insert(id);
  std::vector<std::string> notes;
  std::vector<Subfolder> subfolders;
  // Closed once read, so a deep tree never holds one descriptor per level.
  if (!folder.Read(base, walk.options, walk.matches, notes, subfolders)) return;
  for (const std::string& note : notes) walk.status.Log(note);

  for (std::vector<CollectedFile>& group : walk.matches) {
    for (CollectedFile& file : group) walk.files.push_back(std::move(file));
    group.clear();
  }
  for (const Subfolder& subfolder : subfolders) {
    if (subfolder.is_link) {
      walk.links.emplace_back(base + subfolder.name, id.device);
    } else {
      WalkFolder(walk, base + subfolder.name, id.device);
    }
  }
}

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
  FolderWalk walk{.status = status,
                  .files = files,
                  .options = {.include_subfolders = include_subfolders,
                              .tag = tag,
                              .extra_formats = extra_formats,
                              .raw_formats = raw_formats},
                  .visited = {},
                  .links = {},
                  .matches = {}};
  WalkFolder(walk, path, 0);
  // Links found while following links join the end, so this reads breadth first by link count.
  for (std::size_t i = 0; i < walk.links.size(); ++i) {
    const auto [link, device] = walk.links[i];
    WalkFolder(walk, link, device);
  }
}

}  // namespace duovex
