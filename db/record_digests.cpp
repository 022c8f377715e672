#include "db/record_digests.h"

#include <zlib.h>

#include <new>

#include "core/error.h"
#include "db/input_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXDIGST";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kEntrySize = 48;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kTrailerSize = 4;
constexpr std::uint32_t kContentKnown = 1;
constexpr std::uint32_t kPixelsKnown = 2;

void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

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

void PutDigest(std::string& out, const std::optional<Digest128>& digest) {
  PutLe(out, digest ? digest->high : 0, 8);
  PutLe(out, digest ? digest->low : 0, 8);
}

std::optional<Digest128> GetDigest(std::string_view in, std::size_t at, bool known) {
  if (!known) return std::nullopt;
  return Digest128{.high = GetLe(in, at, 8), .low = GetLe(in, at + 8, 8)};
}

}  // namespace

std::string FormatDigests(const std::vector<DigestEntry>& entries) {
  std::string out;
  out.reserve(kHeaderSize + kEntrySize * entries.size() + kTrailerSize);
  out += kMagic;
  PutLe(out, kVersion, 4);
  PutLe(out, kEntrySize, 4);
  PutLe(out, entries.size(), 8);
  for (const DigestEntry& entry : entries) {
    PutLe(out, entry.path_hash, 8);
    PutLe(out, entry.record_crc, 4);
    const std::uint32_t flags =
        (entry.digests.content ? kContentKnown : 0) | (entry.digests.pixels ? kPixelsKnown : 0);
    PutLe(out, flags, 4);
    PutDigest(out, entry.digests.content);
    PutDigest(out, entry.digests.pixels);
  }
  PutLe(out, Crc(out), 4);
  return out;
}

std::optional<std::vector<DigestEntry>> ParseDigests(std::string_view bytes) {
  if (bytes.size() < kHeaderSize + kTrailerSize) return std::nullopt;
  if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  if (GetLe(bytes, 8, 4) != kVersion || GetLe(bytes, 12, 4) != kEntrySize) return std::nullopt;
  const std::uint64_t count = GetLe(bytes, 16, 8);
  // The count is untrusted: it must describe exactly the bytes that are there.
  const std::size_t body = bytes.size() - kHeaderSize - kTrailerSize;
  if (body % kEntrySize != 0 || count != body / kEntrySize) return std::nullopt;
  const std::string_view covered = bytes.substr(0, bytes.size() - kTrailerSize);
  if (GetLe(bytes, covered.size(), 4) != Crc(covered)) return std::nullopt;

  std::vector<DigestEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::size_t at = kHeaderSize; at < covered.size(); at += kEntrySize) {
    const auto flags = static_cast<std::uint32_t>(GetLe(bytes, at + 12, 4));
    if ((flags & ~(kContentKnown | kPixelsKnown)) != 0) return std::nullopt;
    DigestEntry entry;
    entry.path_hash = GetLe(bytes, at, 8);
    entry.record_crc = static_cast<std::uint32_t>(GetLe(bytes, at + 8, 4));
    entry.digests.content = GetDigest(bytes, at + 16, (flags & kContentKnown) != 0);
    entry.digests.pixels = GetDigest(bytes, at + 32, (flags & kPixelsKnown) != 0);
    entries.push_back(entry);
  }
  return entries;
}

std::optional<std::vector<DigestEntry>> ReadDigests(const std::string& path,
                                                    std::uint64_t max_entries) {
  try {
    InputFile file(path);
    const auto limit = kHeaderSize + kTrailerSize + kEntrySize * max_entries;
    if (file.size() < 0 || static_cast<std::uint64_t>(file.size()) > limit) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    file.ReadExact(bytes.data(), bytes.size());
    char extra = 0;
    if (file.ReadSome(&extra, 1) != 0) return std::nullopt;
    return ParseDigests(bytes);
  } catch (const Error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace duovex
