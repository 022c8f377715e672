/*
 * Turns stamp entries into the bytes of a companion and back, and computes the two hashes that tie
 * an entry to its record. Writing uses version 2 only, while reading tries version 2 and then
 * version 1, and one loop handles both with a different entry size. A single bad entry discards
 * the whole list, so a caller gets every stamp or none.
 */
#include "db/record_stamps.h"

#include "db/companion_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXSTAMP";
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kEntrySize = 48;
// The first version's entries lack the change time and the inode.
constexpr std::uint32_t kFirstVersion = 1;
constexpr std::size_t kFirstEntrySize = 32;

}  // namespace

std::uint64_t PathHash(std::string_view path) {
  // FNV-1a, 64 bits: a stable hash that needs no table.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : path) {
    // The cast keeps a byte of 0x80 or above from being sign-extended where char is signed; that
    // would flip the upper bits and give another hash for the same path.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::uint32_t RecordCrc(std::span<const std::uint8_t, kRecordSize> bytes) {
  return CompanionCrc({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string FormatStamps(const std::vector<StampEntry>& entries) {
  std::string out = StartFixedEntries(kMagic, kVersion, kEntrySize, entries.size());
  for (const StampEntry& entry : entries) {
    AppendLe(out, entry.path_hash, 8);
    AppendLe(out, static_cast<std::uint64_t>(entry.stamp.size), 8);
    AppendLe(out, static_cast<std::uint64_t>(entry.stamp.mtime_ns), 8);
    AppendLe(out, entry.record_crc, 4);
    AppendLe(out, entry.stamp.cut_fields ? 1 : 0, 4);
    AppendLe(out, static_cast<std::uint64_t>(entry.stamp.ctime_ns), 8);
    AppendLe(out, entry.stamp.inode, 8);
  }
  FinishFixedEntries(out);
  return out;
}

std::optional<std::vector<StampEntry>> ParseStamps(std::string_view bytes) {
  // Either version: the first one's entries are shorter.
  std::size_t entry_size = kEntrySize;
  std::optional<std::string_view> fixed = FixedEntriesOf(bytes, kMagic, kVersion, kEntrySize);
  if (!fixed) {
    entry_size = kFirstEntrySize;
    fixed = FixedEntriesOf(bytes, kMagic, kFirstVersion, kFirstEntrySize);
  }
  if (!fixed) return std::nullopt;
  const std::string_view covered = *fixed;
  const std::size_t count = (covered.size() - kCompanionHeaderSize) / entry_size;

  std::vector<StampEntry> entries;
  entries.reserve(count);
  // Offsets count from the start of the file, header included: two version 1 entries make
  // `covered` 24 + 64 = 88 bytes, with entries at 24 and 56.
  for (std::size_t at = kCompanionHeaderSize; at < covered.size(); at += entry_size) {
    StampEntry entry;
    entry.path_hash = LeAt(bytes, at, 8);
    entry.stamp.size = static_cast<std::int64_t>(LeAt(bytes, at + 8, 8));
    entry.stamp.mtime_ns = static_cast<std::int64_t>(LeAt(bytes, at + 16, 8));
    entry.record_crc = static_cast<std::uint32_t>(LeAt(bytes, at + 24, 4));
    const std::uint64_t mode = LeAt(bytes, at + 28, 4);
    // The mode is read together with its three padding bytes, so a nonzero one among them pushes
    // the value above 1.
    if (mode > 1 || entry.stamp.size < 0) return std::nullopt;
    entry.stamp.cut_fields = mode == 1;
    // A version 1 entry ends at `at + 32`; reading on would take bytes of the next entry or the
    // trailer.
    if (entry_size == kEntrySize) {
      entry.stamp.ctime_ns = static_cast<std::int64_t>(LeAt(bytes, at + 32, 8));
      entry.stamp.inode = LeAt(bytes, at + 40, 8);
    }
    entries.push_back(entry);
  }
  return entries;
}

std::optional<std::vector<StampEntry>> ReadStamps(const std::string& path,
                                                  std::uint64_t max_entries) {
  // The limit uses the larger version 2 entry, so a version 1 file with as many entries fits as
  // well.
  const std::optional<std::string> bytes = ReadCompanionFile(
      path, kCompanionHeaderSize + kCompanionTrailerSize + kEntrySize * max_entries);
  if (!bytes) return std::nullopt;
  return ParseStamps(*bytes);
}

}  // namespace duovex
