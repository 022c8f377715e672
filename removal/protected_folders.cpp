/*
 * Decides whether a file lies in a protected folder, first by comparing path text, then by walking
 * up from the file's resolved folder and comparing device and inode at each level. The constructor
 * prepares both lists once, so a folder created later is matched by its text alone. Covers asks
 * the file system only when the given spelling does not settle the answer.
 */
#include "removal/protected_folders.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "collect/folder_list_editing.h"
#include "core/path_parts.h"

namespace duovex {
namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "/x" gives "/" and not an empty text, since the walk in Covers ends at "/".
std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return "";
  return buffer;
}

}  // namespace

ProtectedFolders::ProtectedFolders(const std::vector<FolderEntry>& entries) {
  for (const FolderEntry& entry : entries) {
    if (entry.path.empty()) continue;  // covers nothing, as in the other lists
    entries_.push_back({WithoutTrailingSlash(entry.path), entry.checked});
  }
  // The loop appends to the list it reads, so the count is fixed first and resolved spellings are
  // not processed again.
  const std::size_t given = entries_.size();
  for (std::size_t i = 0; i < given; ++i) {
    const std::string resolved = Resolved(entries_[i].path);
    if (!resolved.empty() && resolved != entries_[i].path) {
      entries_.push_back({resolved, entries_[i].checked});
    }
    struct stat info {};
    if (::stat(entries_[i].path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      identities_.push_back({info.st_dev, info.st_ino, entries_[i].checked});
    }
  }
}

bool ProtectedFolders::CoversLiterally(const std::string& file) const {
  const std::string folder = FolderOf(file);
  for (const FolderEntry& entry : entries_) {
    if (folder == entry.path) return true;
    if (entry.checked && LiesInsideFolder(folder, entry.path)) return true;
  }
  return false;
}

bool ProtectedFolders::Covers(const std::string& file) const {
  if (entries_.empty()) return false;
  if (CoversLiterally(file)) return true;
  const std::string given_folder = FolderOf(file);
  // The folder is resolved, not the file, so a file that is itself a link is judged by where the
  // link lies.
  const std::string folder = Resolved(given_folder.empty() ? "." : given_folder);
  if (folder.empty()) return false;
  if (CoversLiterally((folder == "/" ? "" : folder) + "/" + std::string(FileNameOf(file)))) {
    return true;
  }
  // Up from the file's folder without links; a bind mount shows the device and inode of the
  // folder it mounts, so it meets its protected original on the way (and the other way round).
  std::string ancestor = folder;
  // own_folder holds for the first round only: an unchecked entry matches the file's own folder
  // but none above it.
  for (bool own_folder = true;; own_folder = false) {
    struct stat info {};
    if (::stat(ancestor.c_str(), &info) == 0) {
      for (const Identity& identity : identities_) {
        if (identity.device == info.st_dev && identity.inode == info.st_ino &&
            (own_folder || identity.checked)) {
          return true;
        }
      }
    }
    if (ancestor == "/") return false;
    ancestor = FolderOf(ancestor);
    if (ancestor.empty()) return false;
  }
}

}  // namespace duovex
