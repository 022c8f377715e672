/*
 * Converts digest entries to and from a companion file of fixed-size records. Writing frames the
 * entries with a header and a finishing step; reading checks that frame first, then decodes entry
 * by entry. Either all entries come back or none do.
 */
#include "db/record_digests.h"

#include "db/companion_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXDIGST";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kEntrySize = 48;
constexpr std::uint32_t kContentKnown = 1;
constexpr std::uint32_t kPixelsKnown = 2;

// An unknown digest is written as zeros to keep the entry size fixed; only the flags tell it from
// a real digest of zero.
void PutDigest(std::string& out, const std::optional<Digest128>& digest) {
  AppendLe(out, digest ? digest->high : 0, 8);
  AppendLe(out, digest ? digest->low : 0, 8);
}

std::optional<Digest128> GetDigest(std::string_view in, std::size_t at, bool known) {
  if (!known) return std::nullopt;
  return Digest128{.high = LeAt(in, at, 8), .low = LeAt(in, at + 8, 8)};
}

}  // namespace

std::string FormatDigests(const std::vector<DigestEntry>& entries) {
  std::string out = StartFixedEntries(kMagic, kVersion, kEntrySize, entries.size());
  for (const DigestEntry& entry : entries) {
    AppendLe(out, entry.path_hash, 8);
    AppendLe(out, entry.record_crc, 4);
    // Content and pixels are flagged independently: 0 means neither is known, 3 means both.
    const std::uint32_t flags =
        (entry.digests.content ? kContentKnown : 0) | (entry.digests.pixels ? kPixelsKnown : 0);
    AppendLe(out, flags, 4);
    PutDigest(out, entry.digests.content);
    PutDigest(out, entry.digests.pixels);
  }
  FinishFixedEntries(out);
  return out;
}

std::optional<std::vector<DigestEntry>> ParseDigests(std::string_view bytes) {
  const std::optional<std::string_view> fixed = FixedEntriesOf(bytes, kMagic, kVersion, kEntrySize);
  if (!fixed) return std::nullopt;
  const std::string_view covered = *fixed;
  const std::size_t count = (covered.size() - kCompanionHeaderSize) / kEntrySize;

  std::vector<DigestEntry> entries;
  entries.reserve(count);
  // Within an entry the path hash is at 0, the record checksum at 8, the flags at 12, and the
  // digests at 16 and 32, ending at 48.
  for (std::size_t at = kCompanionHeaderSize; at < covered.size(); at += kEntrySize) {
    const auto flags = static_cast<std::uint32_t>(LeAt(bytes, at + 12, 4));
    // An undefined flag bit rejects the whole file, not just this entry.
    if ((flags & ~(kContentKnown | kPixelsKnown)) != 0) return std::nullopt;
    DigestEntry entry;
    entry.path_hash = LeAt(bytes, at, 8);
    entry.record_crc = static_cast<std::uint32_t>(LeAt(bytes, at + 8, 4));
    entry.digests.content = GetDigest(bytes, at + 16, (flags & kContentKnown) != 0);
    entry.digests.pixels = GetDigest(bytes, at + 32, (flags & kPixelsKnown) != 0);
    entries.push_back(entry);
  }
  return entries;
}

std::optional<std::vector<DigestEntry>> ReadDigests(const std::string& path,
                                                    std::uint64_t max_entries) {
  // The limit is the exact size of a file with `max_entries` entries: 10 entries allow 480 bytes
  // besides header and trailer.
  const std::optional<std::string> bytes = ReadCompanionFile(
      path, kCompanionHeaderSize + kCompanionTrailerSize + kEntrySize * max_entries);
  if (!bytes) return std::nullopt;
  return ParseDigests(*bytes);
}

}  // namespace duovex
