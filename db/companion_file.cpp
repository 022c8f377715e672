#include "db/companion_file.h"

#include <zlib.h>

#include <new>

#include "core/error.h"
#include "db/input_file.h"

namespace duovex {

void AppendLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t LeAt(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |=
        static_cast<std::uint64_t>(static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]))
        << (8 * i);
  }
  return value;
}

std::uint32_t CompanionCrc(std::string_view bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                              static_cast<z_size_t>(bytes.size())));
}

std::optional<std::string> ReadCompanionFile(const std::string& path, std::uint64_t max_bytes) {
  try {
    InputFile file(path);
    if (file.size() < 0 || static_cast<std::uint64_t>(file.size()) > max_bytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    file.ReadExact(bytes.data(), bytes.size());
    // A file that grew while it was read is not the one that was measured.
    char extra = 0;
    if (file.ReadSome(&extra, 1) != 0) return std::nullopt;
    return bytes;
  } catch (const Error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace duovex
