/*
 * Compares two files by keys of their content, taking a key when a file is first asked about and
 * keeping it for later questions.
 */
#include "compare/file_contents.h"

#include <algorithm>
#include <utility>

#include "removal/content_hash.h"

namespace duovex {

// The lambda keeps a reference to sets, which therefore has to outlive this object.
FileContents::FileContents(const WorkingSets& sets)
    : FileContents(sets.files.size(), [&sets](std::int32_t file) -> std::optional<std::string> {
        // The digest taken when the file was read for its fingerprint saves a second read.
        const auto i = static_cast<std::size_t>(file);
        if (i < sets.digests.size() && sets.digests[i].content) {
          return DigestHex(*sets.digests[i].content);
        }
        std::string hex;
        if (HashFileContent(sets.files[file].path, hex) != 0) return std::nullopt;
        return hex;
      }) {}

FileContents::FileContents(std::size_t files, ContentKey key)
    : key_(std::move(key)), files_(files) {}

// A failed read is stored too, so it is not tried again. Same holds one returned reference while
// asking for the next, which works because unordered_map leaves its elements in place when it
// grows.
const std::optional<std::string>& FileContents::KeyOf(std::int32_t file) {
  const auto found = keys_.find(file);
  if (found != keys_.end()) return found->second;
  return keys_.emplace(file, key_(file)).first->second;
}

bool FileContents::Same(std::int32_t a, std::int32_t b) {
  if (a < 0 || b < 0 || static_cast<std::size_t>(std::max(a, b)) >= files_) return false;
  if (a == b) return true;
  const std::optional<std::string>& key_a = KeyOf(a);
  if (!key_a) return false;
  const std::optional<std::string>& key_b = KeyOf(b);
  return key_b && *key_a == *key_b;
}

}  // namespace duovex
