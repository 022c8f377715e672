/*
 * Reads a file once from start to end in blocks of 1 MiB, folding each into a running CRC-32 and
 * byte count, so memory use does not grow with the file.
 */
#include "db/file_digest.h"

#include <zlib.h>

#include <vector>

#include "core/error.h"
#include "db/input_file.h"

namespace duovex {

void FileDigest::Extend(const void* data, std::size_t count) {
  crc = static_cast<std::uint32_t>(
      ::crc32_z(crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(count)));
  size += static_cast<std::int64_t>(count);
}

std::optional<FileDigest> DigestOfFile(const std::string& path) {
  try {
    InputFile file(path);
    FileDigest digest;
    std::vector<char> block(1 << 20);
    while (const std::size_t got = file.ReadSome(block.data(), block.size())) {
      digest.Extend(block.data(), got);
    }
    return digest;
  } catch (const Error&) {
    // A read that fails midway discards the partial digest.
    return std::nullopt;
  }
}

}  // namespace duovex
