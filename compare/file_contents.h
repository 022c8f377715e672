#pragma once
// Whether two files of a run hold the same bytes, for the equal-size shortcut of the pair test:
// equal size and dimensions alone say nothing about the pictures (every uncompressed bitmap of
// one size has the same file size), so the shortcut needs the bytes themselves to agree.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/working_sets.h"

namespace duovex {

class FileContents {
 public:
  // A key of file i's content, equal for two files exactly when their bytes are equal, or
  // nothing when the file cannot be read.
  using ContentKey = std::function<std::optional<std::string>(std::int32_t file)>;

  // Keys by a 128-bit hash of each file's bytes: the stored digest where the sets hold one,
  // else read from sets.files[i].path.
  explicit FileContents(const WorkingSets& sets);
  FileContents(std::size_t files, ContentKey key);

  // True when both files could be read and hold the same bytes. Each file is read at most once
  // for the life of this object, and only when asked about. Not for several threads at once.
  bool Same(std::int32_t a, std::int32_t b);

 private:
  const std::optional<std::string>& KeyOf(std::int32_t file);

  ContentKey key_;
  std::size_t files_ = 0;
  // Only the files asked about: the shortcut meets few of them, and a slot for every file of a
  // run of millions would cost more than all the keys ever taken.
  std::unordered_map<std::int32_t, std::optional<std::string>> keys_;
};

}  // namespace duovex
