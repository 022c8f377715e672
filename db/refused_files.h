#pragma once
// The companion that remembers the files the loading phase refused (not a picture, damaged,
// too small), each with the stamp it had then, so that a rescan of an unchanged bad file costs
// one stat instead of another read and decode. A file whose size, times, inode or mode differ
// from its stamp is tried again. Stored as Data/DBase.refusals and changed in the same commit
// as the database files; written only once it has something to hold.
//
// Layout, little-endian:
//   0   8 bytes  "DVXREFUS"
//   8   u32      version (1)
//   12  u32      decoder rules (kRefusalRules): a companion written under other rules is
//                ignored as a whole, so every refusal is tried again once
//   16  u64      entry count
//   24  entries: i64 size, i64 modification time (ns), i64 inode change time (ns), u64 inode,
//                u8 mode (bit 0 border cutting, bit 1 the extra formats), 3 zero bytes,
//                u32 path length, the path's bytes
//   end u32      CRC-32 of every byte before it

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/file_size.h"
#include "db/record_stamps.h"

namespace duovex {

inline constexpr const char* kRefusalsFileName = "DBase.refusals";

// Changed whenever the decoders come to accept files they used to refuse.
inline constexpr std::uint32_t kRefusalRules = 1;

// What a refusal was made under: the file's stamp (its cutting mode included) and whether the
// extra formats were on.
struct RefusedStamp {
  FileStamp stamp;
  bool extra_formats = false;
  bool operator==(const RefusedStamp&) const = default;
  // True when a file now in `state`, read with these settings, is the file that was refused.
  // A stamp whose time was not trusted when it was taken never holds.
  bool Holds(const FileState& state, bool cut_fields, bool extra) const;
};

// Refused files by path, in byte order.
using RefusedFiles = std::map<std::string, RefusedStamp, std::less<>>;

std::string FormatRefusals(const RefusedFiles& refusals);
// Nothing unless `bytes` is one complete, undamaged companion of this version and these rules.
std::optional<RefusedFiles> ParseRefusals(std::string_view bytes);
// Reads the companion at `path`; nothing when it is missing, unreadable, damaged or larger
// than `max_bytes`. Never throws for the file's sake.
std::optional<RefusedFiles> ReadRefusals(const std::string& path, std::uint64_t max_bytes);

}  // namespace duovex
