/*
 * Turns a list of stamp entries into the bytes of the companion file and back. FormatStamps writes
 * a header, the entries and a closing checksum through PutLe; ParseStamps takes the same fields
 * apart through GetLe, and ReadStamps feeds it a file's content after bounding its size. The field
 * order in the two functions must stay in step, since offsets are plain numbers in the parser.
 * PathHash and RecordCrc compute the two values by which an entry names its record.
 */
#include "db/record_stamps.h"

#include <zlib.h>

#include <new>

#include "core/error.h"
#include "db/input_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXSTAMP";
constexpr std::uint32_t kVersion = 2;
// The sum of the field widths FormatStamps writes per entry: 8 + 8 + 8 + 4 + 4 + 8 + 8. The header
// field and the parser's stride rest on it, so a new field changes it together with kVersion.
constexpr std::size_t kEntrySize = 48;
// The first version's entries lack the change time and the inode.
constexpr std::uint32_t kFirstVersion = 1;
constexpr std::size_t kFirstEntrySize = 32;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kTrailerSize = 4;

void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Does no bounds check of its own; ParseStamps settles the sizes before it reads. The inner cast
// to an unsigned byte matters where char is signed: 0xFF would otherwise widen to all ones and
// overwrite the higher bytes.
std::uint64_t GetLe(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |=
        static_cast<std::uint64_t>(static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]))
        << (8 * i);
  }
  return value;
}

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                              static_cast<z_size_t>(bytes.size())));
}

}  // namespace

std::uint64_t PathHash(std::string_view path) {
  // FNV-1a, 64 bits: a stable hash that needs no table.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : path) {
    // The hash is stored on disk, so a byte above 0x7F must not depend on whether char is signed.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::uint32_t RecordCrc(std::span<const std::uint8_t, kRecordSize> bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                              static_cast<z_size_t>(bytes.size())));
}

std::string FormatStamps(const std::vector<StampEntry>& entries) {
  std::string out;
  out.reserve(kHeaderSize + kEntrySize * entries.size() + kTrailerSize);
  out += kMagic;
  PutLe(out, kVersion, 4);
  PutLe(out, kEntrySize, 4);
  PutLe(out, entries.size(), 8);
  for (const StampEntry& entry : entries) {
    PutLe(out, entry.path_hash, 8);
    PutLe(out, static_cast<std::uint64_t>(entry.stamp.size), 8);
    PutLe(out, static_cast<std::uint64_t>(entry.stamp.mtime_ns), 8);
    PutLe(out, entry.record_crc, 4);
    // Four bytes cover the mode byte and its three zero bytes at once.
    PutLe(out, entry.stamp.cut_fields ? 1 : 0, 4);
    PutLe(out, static_cast<std::uint64_t>(entry.stamp.ctime_ns), 8);
    PutLe(out, entry.stamp.inode, 8);
  }
  // The checksum is computed before PutLe appends it, so it covers everything except itself.
  PutLe(out, Crc(out), 4);
  return out;
}

std::optional<std::vector<StampEntry>> ParseStamps(std::string_view bytes) {
  if (bytes.size() < kHeaderSize + kTrailerSize) return std::nullopt;
  if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  const std::uint64_t version = GetLe(bytes, 8, 4);
  // An unknown version also gets the first entry size here, but the next test refuses it whatever
  // its size field says.
  const std::size_t entry_size = version == kVersion ? kEntrySize : kFirstEntrySize;
  if ((version != kVersion && version != kFirstVersion) || GetLe(bytes, 12, 4) != entry_size) {
    return std::nullopt;
  }
  const std::uint64_t count = GetLe(bytes, 16, 8);
  // The count is untrusted: it must describe exactly the bytes that are there.
  const std::size_t body = bytes.size() - kHeaderSize - kTrailerSize;
  // Dividing the body avoids the overflow that multiplying a huge count could cause, and bounds
  // the reserve below. Two version 2 entries make 124 bytes: 124 - 24 - 4 = 96, and 96 / 48 = 2.
  if (body % entry_size != 0 || count != body / entry_size) return std::nullopt;
  const std::string_view covered = bytes.substr(0, bytes.size() - kTrailerSize);
  if (GetLe(bytes, covered.size(), 4) != Crc(covered)) return std::nullopt;

  std::vector<StampEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::size_t at = kHeaderSize; at < covered.size(); at += entry_size) {
    StampEntry entry;
    entry.path_hash = GetLe(bytes, at, 8);
    entry.stamp.size = static_cast<std::int64_t>(GetLe(bytes, at + 8, 8));
    entry.stamp.mtime_ns = static_cast<std::int64_t>(GetLe(bytes, at + 16, 8));
    entry.record_crc = static_cast<std::uint32_t>(GetLe(bytes, at + 24, 4));
    const std::uint64_t mode = GetLe(bytes, at + 28, 4);
    // The mode is read as four bytes, so a nonzero padding byte makes it exceed 1 and rejects the
    // whole file.
    if (mode > 1 || entry.stamp.size < 0) return std::nullopt;
    entry.stamp.cut_fields = mode == 1;
    if (version == kVersion) {
      entry.stamp.ctime_ns = static_cast<std::int64_t>(GetLe(bytes, at + 32, 8));
      entry.stamp.inode = GetLe(bytes, at + 40, 8);
    }
    entries.push_back(entry);
  }
  return entries;
}

std::optional<std::vector<StampEntry>> ReadStamps(const std::string& path,
                                                  std::uint64_t max_entries) {
  try {
    InputFile file(path);
    // Uses the larger entry size, so a version 1 file with as many entries fits too.
    const auto limit = kHeaderSize + kTrailerSize + kEntrySize * max_entries;
    if (file.size() < 0 || static_cast<std::uint64_t>(file.size()) > limit) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    file.ReadExact(bytes.data(), bytes.size());
    // A file that grew while it was read is not the one that was measured.
    char extra = 0;
    if (file.ReadSome(&extra, 1) != 0) return std::nullopt;
    return ParseStamps(bytes);
  } catch (const Error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace duovex
