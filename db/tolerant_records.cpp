/*
 * Keeps tolerant records in memory by path hash and moves them to and from their companion. Load
 * fills the map, Find hands out a record only if the stamp, sizes and CRC of the file's own record
 * all agree, Put replaces what is held, and EntryFor yields what a save may write. A slot whose
 * record is null counts as absent in both lookups. Load has to come before Put, since it empties
 * the map first.
 */
#include "db/tolerant_records.h"

#include <array>
#include <memory>

#include "db/companion_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXTOLER";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kEntryHead = 48;
// 48 + 1244 = 1292 bytes, so the second entry starts at 24 + 1292 = 1316 and its record at 1364.
constexpr std::size_t kEntrySize = kEntryHead + kRecordSize;
constexpr std::uint32_t kCutFields = 1;

// The tolerant record shares the sizes with the file's own record: anything else was not
// made from the same picture.
bool SameSizes(const CompactRecord& a, const CompactRecord& b) {
  return a.Height == b.Height && a.Width == b.Width && a.FileSize == b.FileSize;
}

}  // namespace

// Hashes the serialised form, not the object in memory, so the value does not depend on how
// CompactRecord lays out its fields.
std::uint32_t CrcOfRecord(const CompactRecord& record) {
  std::array<std::uint8_t, kRecordSize> bytes{};
  record.WriteTo(bytes);
  return RecordCrc(bytes);
}

std::string FormatTolerantEntries(const std::vector<TolerantEntry>& entries) {
  std::string out = StartFixedEntries(kMagic, kVersion, kEntrySize, entries.size());
  std::array<std::uint8_t, kRecordSize> bytes{};
  for (const TolerantEntry& entry : entries) {
    AppendLe(out, entry.path_hash, 8);
    AppendLe(out, entry.record_crc, 4);
    AppendLe(out, entry.stamp.cut_fields ? kCutFields : 0, 4);
    AppendLe(out, static_cast<std::uint64_t>(entry.stamp.size), 8);
    AppendLe(out, static_cast<std::uint64_t>(entry.stamp.mtime_ns), 8);
    AppendLe(out, static_cast<std::uint64_t>(entry.stamp.ctime_ns), 8);
    AppendLe(out, entry.stamp.inode, 8);
    entry.record.WriteTo(bytes);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  FinishFixedEntries(out);
  return out;
}

std::optional<std::vector<TolerantEntry>> ParseTolerantEntries(std::string_view bytes) {
  const std::optional<std::string_view> fixed = FixedEntriesOf(bytes, kMagic, kVersion, kEntrySize);
  if (!fixed) return std::nullopt;
  const std::string_view covered = *fixed;
  const std::size_t count = (covered.size() - kCompanionHeaderSize) / kEntrySize;

  std::vector<TolerantEntry> entries;
  entries.reserve(count);
  for (std::size_t at = kCompanionHeaderSize; at < covered.size(); at += kEntrySize) {
    const auto flags = static_cast<std::uint32_t>(LeAt(bytes, at + 12, 4));
    // An unknown flag refuses the whole companion, not just this entry.
    if ((flags & ~kCutFields) != 0) return std::nullopt;
    TolerantEntry entry;
    entry.path_hash = LeAt(bytes, at, 8);
    entry.record_crc = static_cast<std::uint32_t>(LeAt(bytes, at + 8, 4));
    entry.stamp = {.size = static_cast<std::int64_t>(LeAt(bytes, at + 16, 8)),
                   .mtime_ns = static_cast<std::int64_t>(LeAt(bytes, at + 24, 8)),
                   .cut_fields = (flags & kCutFields) != 0,
                   .ctime_ns = static_cast<std::int64_t>(LeAt(bytes, at + 32, 8)),
                   .inode = LeAt(bytes, at + 40, 8)};
    entry.record = FingerprintRecord::ReadFrom(std::span<const std::uint8_t, kRecordSize>(
        reinterpret_cast<const std::uint8_t*>(bytes.data() + at + kEntryHead), kRecordSize));
    entries.push_back(entry);
  }
  return entries;
}

void TolerantRecords::Load(const std::string& path, std::uint64_t max_entries) {
  if (loaded_) return;
  // Set before the read, so a missing or damaged companion is not tried again until Clear.
  loaded_ = true;
  held_.clear();
  std::optional<std::vector<TolerantEntry>> entries;
  {
    // The raw bytes live only in this block and are released before the map is filled, so the
    // file's content and the map are not held at the same time.
    const std::optional<std::string> bytes = ReadCompanionFile(
        path, kCompanionHeaderSize + kCompanionTrailerSize + kEntrySize * max_entries);
    if (bytes) entries = ParseTolerantEntries(*bytes);
  }
  if (!entries) return;
  held_.reserve(entries->size());
  for (const TolerantEntry& entry : *entries) {
    // The emptied slot stays in the map: a third entry with the same hash finds it taken and
    // cannot bring a record back.
    const auto [at, added] = held_.try_emplace(
        entry.path_hash,
        Held{entry.record_crc, entry.stamp, std::make_shared<CompactRecord>(entry.record)});
    // Two entries for one path: trust neither.
    if (!added) at->second.record = nullptr;
  }
}

void TolerantRecords::Clear() {
  held_.clear();
  loaded_ = false;
}

RecordPtr TolerantRecords::Find(std::string_view path, const CompactRecord& own,
                                const std::optional<FileStamp>& stamp) const {
  if (!stamp) return nullptr;
  const auto found = held_.find(PathHash(path));
  if (found == held_.end() || !found->second.record) return nullptr;
  const Held& held = found->second;
  // The CRC comes last because it serialises the whole of `own`; a differing stamp or size settles
  // the matter without that work.
  if (held.stamp != *stamp || !SameSizes(*held.record, own) || held.record_crc != CrcOfRecord(own))
    return nullptr;
  return held.record;
}

RecordPtr TolerantRecords::Put(std::string_view path, const CompactRecord& own,
                               const std::optional<FileStamp>& stamp,
                               const FingerprintRecord& record) {
  auto kept = std::make_shared<CompactRecord>(record);
  const std::uint64_t hash = PathHash(path);
  // Erasing also drops a record held from before, so a later Find returns null instead of an
  // outdated one.
  if (!stamp) {
    // Nothing to tie it to a version of the file: used now, never stored.
    held_.erase(hash);
    return kept;
  }
  // Overwrites whatever the slot held, including one emptied by Load over duplicate entries. Map
  // and caller share the record, so it outlives a later Clear for as long as the caller holds it.
  held_[hash] = Held{CrcOfRecord(own), *stamp, kept};
  return kept;
}

// Unlike Find, this takes the CRC from the caller and does not check it against `own`, so the two
// must belong together. The compact record is expanded again because TolerantEntry holds the full
// form.
std::optional<TolerantEntry> TolerantRecords::EntryFor(std::uint64_t path_hash,
                                                       const CompactRecord& own,
                                                       std::uint32_t record_crc,
                                                       const FileStamp& stamp) const {
  const auto found = held_.find(path_hash);
  if (found == held_.end() || !found->second.record) return std::nullopt;
  const Held& held = found->second;
  if (held.record_crc != record_crc || held.stamp != stamp || !SameSizes(*held.record, own))
    return std::nullopt;
  return TolerantEntry{.path_hash = path_hash,
                       .record_crc = record_crc,
                       .stamp = stamp,
                       .record = held.record->Expand()};
}

}  // namespace duovex
