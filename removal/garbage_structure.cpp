/*
 * Keeps a removed file's folder structure inside the garbage folder: one function derives the
 * relative folder from the path and the roots as text alone, the other creates it on disk. Both
 * split paths with the same helper, which rejects ".." and empty parts, so the result can only
 * lead downward.
 */
#include "removal/garbage_structure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace duovex {
namespace {

// The parts of a relative path between its separators; nullopt when one of them is empty, "."
// or "..".
std::optional<std::vector<std::string_view>> DownwardParts(std::string_view relative) {
  // An empty input gives an empty list, not nullopt, so callers test for both.
  std::vector<std::string_view> parts;
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.push_back(part);
    if (slash == std::string_view::npos) break;
    relative.remove_prefix(slash + 1);
    if (relative.empty()) return std::nullopt;  // a trailing separator names no file
  }
  return parts;
}

std::string_view WithoutTrailingSlashes(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

}  // namespace

// With roots "/data" and "/data/pics/", the path "/data/pics/a/x.jpg" gives "pics/a": the root's
// own name, then the folders below it.
std::optional<std::string> StructuredFolderOf(const std::string& path,
                                              const std::vector<std::string>& roots) {
  std::string_view best;
  for (const std::string& entry : roots) {
    const std::string_view root = WithoutTrailingSlashes(entry);
    if (root.empty() || root.front() != '/') continue;
    const std::size_t prefix = root == "/" ? 1 : root.size() + 1;
    if (path.size() <= prefix || path.compare(0, root.size(), root) != 0) continue;
    // Without this test "/data/pics2/x.jpg" would count as lying under "/data/pics".
    if (root != "/" && path[root.size()] != '/') continue;
    // The deepest matching root wins, whatever the order of the list.
    if (root.size() > best.size()) best = root;
  }
  if (best.empty()) return std::nullopt;

  std::string relative;
  if (best != "/") {
    const std::size_t slash = best.find_last_of('/');
    relative = std::string(best.substr(slash + 1));
    if (relative == "." || relative == "..") return std::nullopt;
  }
  const std::size_t below = best == "/" ? 1 : best.size() + 1;
  const std::string_view rest = std::string_view(path).substr(below);
  const std::optional<std::vector<std::string_view>> parts = DownwardParts(rest);
  if (!parts || parts->empty()) return std::nullopt;
  // The last part is the file's own name; the folder holds the parts before it.
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    if (!relative.empty()) relative += '/';
    relative += (*parts)[i];
  }
  // Reached for a file directly in "/", as that root has no name to contribute.
  if (relative.empty()) return std::nullopt;
  return relative;
}

// The garbage folder itself must already exist and may be a symbolic link. After a failure the
// levels already created stay.
int MakeGarbageFolders(const std::string& garbage, const std::string& relative) {
  const std::optional<std::vector<std::string_view>> parts = DownwardParts(relative);
  if (garbage.empty() || !parts || parts->empty()) return EINVAL;
  int folder = ::open(garbage.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  int error = 0;
  for (const std::string_view view : *parts) {
    const std::string part(view);
    // EEXIST may also mean a plain file of that name; O_DIRECTORY in the open below then fails
    // with ENOTDIR.
    if (::mkdirat(folder, part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = errno;
      break;
    }
    // O_NOFOLLOW: a level that is a symbolic link fails here instead of being entered.
    const int next =
        ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      error = errno == ELOOP ? ENOTDIR : errno;
      break;
    }
    ::close(folder);
    // Each level is opened relative to its parent's descriptor, so renaming a folder already
    // entered cannot divert the rest.
    folder = next;
  }
  ::close(folder);
  return error;
}

}  // namespace duovex
