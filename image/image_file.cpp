#include "image/image_file.h"

#include <algorithm>

#include "core/error.h"
#include "core/regular_file.h"

namespace duovex {
namespace {

// The largest accepted image, 400 megapixels at 32 bits per pixel, plus room for headers.
constexpr std::uint64_t kMaxImageFileBytes = 1'700'000'000;

}  // namespace

std::vector<std::uint8_t> ReadImageFile(const std::string& path, const ImageHeadCheck& check_head) {
  RegularFile file(path);
  const auto size = static_cast<std::uint64_t>(file.size());
  if (size == 0) throw FormatError(path + ": empty file");
  if (size > kMaxImageFileBytes) {
    throw FormatError(path + ": file too large for an image (" + std::to_string(size) + " bytes)");
  }
  std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(size, kImageHeadBytes));
  bytes.resize(file.ReadUpTo(bytes.data(), bytes.size()));
  if (bytes.empty()) throw FormatError(path + ": empty file");
  // A file that shrank after the fstat is judged by what it still holds.
  const std::uint64_t known_size = bytes.size() < kImageHeadBytes ? bytes.size() : size;
  if (check_head) check_head(bytes, known_size);
  if (known_size > bytes.size()) {
    const std::size_t head = bytes.size();
    bytes.resize(static_cast<std::size_t>(known_size));
    bytes.resize(head + file.ReadUpTo(bytes.data() + head, bytes.size() - head));
  }
  return bytes;
}

}  // namespace duovex
