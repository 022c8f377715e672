#pragma once
// The companion of the database files: per record, what the three files cannot hold and a
// rescan needs to trust a stored record: the file's modification time in nanoseconds, its
// 64-bit size, its inode change time and inode number, and whether border cutting made the
// record. Stored as Data/DBase.stamps and changed in the same commit as the three files.
//
// Each entry names its record twice over: by a hash of the record's path and by the CRC-32 of
// the record's 1244 bytes. A program that rewrote the three files without this one (an older
// version) leaves entries whose path or record no longer match; those are simply unknown,
// so a stamp never attaches to a record it was not taken for.
//
// Layout, little-endian:
//   0   8 bytes  "DVXSTAMP"
//   8   u32      version (2; 1 is still read)
//   12  u32      entry size (48; 32 in version 1)
//   16  u64      entry count
//   24  entries: u64 path hash, i64 size, i64 modification time (ns), u32 record CRC-32,
//                u8 mode (1 = border cutting on), 3 zero bytes; from version 2 on also
//                i64 inode change time (ns), u64 inode number
//   end u32      CRC-32 of every byte before it
//
// The change time catches a rewrite of the same size whose modification time was put back (as
// copies and metadata editors that preserve times do); the inode, a file replaced by another.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fingerprint_record.h"

namespace duovex {

inline constexpr const char* kStampsFileName = "DBase.stamps";

// What a record was made from.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool cut_fields = false;
  // Both 0 in a stamp of version 1, which did not hold them: such a stamp is judged by size,
  // time and mode alone, as it was when it was written.
  std::int64_t ctime_ns = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
  bool KnowsChangeTime() const { return ctime_ns != 0 || inode != 0; }
};

// A stamp slot as the database keeps one per record: an optional FileStamp in 40 bytes rather
// than 48 (the two flags share the tail), which counts for a database of millions.
class StampSlot {
 public:
  StampSlot() = default;
  StampSlot(const FileStamp& stamp)  // NOLINT(google-explicit-constructor): a slot holds it
      : size_(stamp.size),
        mtime_ns_(stamp.mtime_ns),
        ctime_ns_(stamp.ctime_ns),
        inode_(stamp.inode),
        cut_fields_(stamp.cut_fields),
        known_(true) {}
  StampSlot(const std::optional<FileStamp>& stamp)  // NOLINT(google-explicit-constructor)
      : StampSlot(stamp ? StampSlot(*stamp) : StampSlot()) {}
  operator std::optional<FileStamp>() const {  // NOLINT(google-explicit-constructor)
    if (!known_) return std::nullopt;
    return **this;
  }
  explicit operator bool() const { return known_; }
  FileStamp operator*() const {
    return FileStamp{.size = size_,
                     .mtime_ns = mtime_ns_,
                     .cut_fields = cut_fields_,
                     .ctime_ns = ctime_ns_,
                     .inode = inode_};
  }
  bool operator==(const FileStamp& stamp) const { return known_ && **this == stamp; }

 private:
  std::int64_t size_ = 0;
  std::int64_t mtime_ns_ = 0;
  std::int64_t ctime_ns_ = 0;
  std::uint64_t inode_ = 0;
  bool cut_fields_ = false;
  bool known_ = false;
};
static_assert(sizeof(StampSlot) == 40);

// A modification time that no file has: given to a file changed so recently that a second
// change within the file system's time resolution could leave its time as it is. Such a
// stamp never matches, so the file is fingerprinted once more at the next run.
inline constexpr std::int64_t kUntrustedTime = INT64_MIN;

struct StampEntry {
  std::uint64_t path_hash = 0;
  std::uint32_t record_crc = 0;
  FileStamp stamp;
  bool operator==(const StampEntry&) const = default;
};

std::uint64_t PathHash(std::string_view path);
std::uint32_t RecordCrc(std::span<const std::uint8_t, kRecordSize> bytes);

std::string FormatStamps(const std::vector<StampEntry>& entries);
// Nothing unless `bytes` is one complete, undamaged companion of this version or version 1.
std::optional<std::vector<StampEntry>> ParseStamps(std::string_view bytes);

// Reads the companion at `path`; nothing when it is missing, unreadable, damaged, or larger
// than `max_entries` entries could make it. Never throws for the file's sake.
std::optional<std::vector<StampEntry>> ReadStamps(const std::string& path,
                                                  std::uint64_t max_entries);

}  // namespace duovex
