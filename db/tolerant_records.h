#pragma once
// The companion that keeps each file's tolerant record (image/tolerant_record.h) beside its own
// record, so that a rescan with tolerant matching reuses both while the database files stay
// exactly as a run without it leaves them. Stored as Data/DBase.tolerant, written in the same
// commit as the database files once it has something to hold, and only by a run that read it.
//
// An entry names the record it was taken with by a hash of the path, by the CRC-32 of that
// record's 1244 bytes and by the record's stamp; it counts only while all three still match,
// so a record made again or a file changed since leaves the entry unused, never misattached.
// The file is untrusted input: anything damaged makes every entry unknown, never a failure.
//
// Layout, little-endian:
//   0   8 bytes  "DVXTOLER"
//   8   u32      version (1)
//   12  u32      entry size (1292)
//   16  u64      entry count
//   24  entries: u64 path hash, u32 record CRC-32, u32 flags (1 = border cutting on),
//                i64 size, i64 modification time (ns), i64 inode change time (ns),
//                u64 inode number (the stamp), then the tolerant record's 1244 bytes
//   end u32      CRC-32 of every byte before it

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/compact_record.h"
#include "core/fingerprint_record.h"
#include "db/record_stamps.h"

namespace duovex {

inline constexpr const char* kTolerantFileName = "DBase.tolerant";

struct TolerantEntry {
  std::uint64_t path_hash = 0;
  std::uint32_t record_crc = 0;
  FileStamp stamp;
  FingerprintRecord record;
};

std::string FormatTolerantEntries(const std::vector<TolerantEntry>& entries);
// Nothing unless `bytes` is one complete, undamaged companion of this version.
std::optional<std::vector<TolerantEntry>> ParseTolerantEntries(std::string_view bytes);

// The tolerant records of a database in memory, by path hash. Filled from the companion only
// when a run asks for them (a run without tolerant matching never reads or writes it).
class TolerantRecords {
 public:
  // Reads the companion at `path` unless done since the last Clear; at most `max_entries`.
  void Load(const std::string& path, std::uint64_t max_entries);
  bool loaded() const { return loaded_; }
  void Clear();

  // The record kept for `path` with `own` (the path's record) and `stamp`, or null.
  RecordPtr Find(std::string_view path, const CompactRecord& own,
                 const std::optional<FileStamp>& stamp) const;
  // Keeps `record` for `path` with `own` and `stamp` (none: kept for this run only) and
  // returns it.
  RecordPtr Put(std::string_view path, const CompactRecord& own,
                const std::optional<FileStamp>& stamp, const FingerprintRecord& record);
  // The entry kept for the path of hash `path_hash`, if it was taken with `own` (whose CRC is
  // `record_crc`) and `stamp`: what a save writes.
  std::optional<TolerantEntry> EntryFor(std::uint64_t path_hash, const CompactRecord& own,
                                        std::uint32_t record_crc, const FileStamp& stamp) const;

 private:
  struct Held {
    std::uint32_t record_crc = 0;
    FileStamp stamp;
    RecordPtr record;
  };
  std::unordered_map<std::uint64_t, Held> held_;
  bool loaded_ = false;
};

// The CRC-32 of a record's stored bytes (RecordCrc).
std::uint32_t CrcOfRecord(const CompactRecord& record);

}  // namespace duovex
