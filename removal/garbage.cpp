#include "removal/garbage.h"

#include <cerrno>
#include <cstdint>

#include "core/path_parts.h"
#include "core/status.h"

namespace duovex {
namespace {

constexpr std::int64_t kNumberedNamesTimeLimitMs = 500;

}  // namespace

int MoveToGarbage(const std::string& path, const std::string& garbage_folder,
                  const NoReplaceMove& move) {
  std::string moved_to;
  return MoveToGarbage(path, garbage_folder, moved_to, move);
}

int MoveToGarbage(const std::string& path, const std::string& garbage_folder, std::string& moved_to,
                  const NoReplaceMove& move) {
  // Only the last component goes into the target, so the target stays inside the garbage
  // folder whatever the path holds.
  const std::string_view name = FileNameOf(path);
  if (name.empty() || name == "." || name == "..") return EINVAL;
  // An empty setting would otherwise put the file into the root folder.
  if (garbage_folder.empty()) return EINVAL;
  const std::string_view extension = ExtensionOf(name);
  const std::string_view base = name.substr(0, name.size() - extension.size());

  std::string stem = garbage_folder;
  if (stem.back() != '/') stem += '/';
  stem += base;

  const auto attempt = [&](const std::string& target) {
    const int error = move(path, target);
    if (error == 0) moved_to = target;
    return error;
  };
  int error = attempt(stem + std::string(extension));
  if (error != EEXIST) return error;

  const std::int64_t start = Status::TickMs();
  for (std::int64_t n = 0;; ++n) {
    error = attempt(stem + "_" + std::to_string(n) + std::string(extension));
    if (error != EEXIST) return error;
    if (Status::TickMs() - start >= kNumberedNamesTimeLimitMs) return error;
  }
}

}  // namespace duovex
