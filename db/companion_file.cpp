/*
 * Builds and checks the byte images of companion files in memory, and reads such a file whole from
 * disk. A writer calls StartFixedEntries, appends its entries, then calls FinishFixedEntries last,
 * since the trailer covers what is there at that moment. FixedEntriesOf undoes this and returns a
 * view into the caller's bytes, which must outlive it.
 */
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
    // Going through uint8_t keeps a byte such as 0xFF from sign-extending into the higher bits
    // where char is signed.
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

std::string StartFixedEntries(std::string_view magic, std::uint32_t version, std::size_t entry_size,
                              std::size_t count) {
  std::string out;
  out.reserve(kCompanionHeaderSize + entry_size * count + kCompanionTrailerSize);
  // Must be 8 bytes long, because FixedEntriesOf reads the version at offset 8.
  out += magic;
  AppendLe(out, version, 4);
  AppendLe(out, entry_size, 4);
  AppendLe(out, count, 8);
  return out;
}

void FinishFixedEntries(std::string& out) { AppendLe(out, CompanionCrc(out), 4); }

std::optional<std::string_view> FixedEntriesOf(std::string_view bytes, std::string_view magic,
                                               std::uint32_t version, std::size_t entry_size) {
  // Keeps the fixed-offset reads in range and the body subtraction from wrapping.
  if (bytes.size() < kCompanionHeaderSize + kCompanionTrailerSize) return std::nullopt;
  if (bytes.substr(0, magic.size()) != magic) return std::nullopt;
  if (LeAt(bytes, 8, 4) != version || LeAt(bytes, 12, 4) != entry_size) return std::nullopt;
  const std::uint64_t count = LeAt(bytes, 16, 8);
  // The count is untrusted: it must describe exactly the bytes that are there.
  const std::size_t body = bytes.size() - kCompanionHeaderSize - kCompanionTrailerSize;
  // With 20-byte entries, 68 bytes leave a body of 40, so only a count of 2 passes. Dividing the
  // body avoids the overflow that multiplying a huge count could cause.
  if (body % entry_size != 0 || count != body / entry_size) return std::nullopt;
  const std::string_view covered = bytes.substr(0, bytes.size() - kCompanionTrailerSize);
  if (LeAt(bytes, covered.size(), 4) != CompanionCrc(covered)) return std::nullopt;
  return covered;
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
