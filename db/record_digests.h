#pragma once
// The companion that keeps each record's digests (core/content_digest.h): the XXH3-128 of the
// file's bytes and of its decoded pixels, taken when the record was made. Stored as
// Data/DBase.digests and changed in the same commit as the database files and the stamps.
//
// Like the stamps, each entry names its record by a hash of the record's path and by the
// CRC-32 of the record's 1244 bytes, so an entry never attaches to a record it was not taken
// for. The file is untrusted input: anything damaged makes every digest unknown, never a
// failure of the load.
//
// Layout, little-endian:
//   0   8 bytes  "DVXDIGST"
//   8   u32      version (1)
//   12  u32      entry size (48)
//   16  u64      entry count
//   24  entries: u64 path hash, u32 record CRC-32, u32 flags (1 = content known,
//                2 = pixels known), u64 content high, u64 content low, u64 pixels high,
//                u64 pixels low (an unknown digest is written as zeros)
//   end u32      CRC-32 of every byte before it

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/content_digest.h"

namespace duovex {

inline constexpr const char* kDigestsFileName = "DBase.digests";

// A record's digests as the database keeps them: FileDigests in 40 bytes rather than 48 (the
// two "known" flags share the tail), which counts for a database of millions.
class DigestSlot {
 public:
  DigestSlot() = default;
  DigestSlot(const FileDigests& digests)  // NOLINT(google-explicit-constructor): a slot holds it
      : content_(digests.content.value_or(Digest128{})),
        pixels_(digests.pixels.value_or(Digest128{})),
        content_known_(digests.content.has_value()),
        pixels_known_(digests.pixels.has_value()) {}
  operator FileDigests() const {  // NOLINT(google-explicit-constructor)
    FileDigests digests;
    if (content_known_) digests.content = content_;
    if (pixels_known_) digests.pixels = pixels_;
    return digests;
  }
  bool AnyKnown() const { return content_known_ || pixels_known_; }

 private:
  Digest128 content_;
  Digest128 pixels_;
  bool content_known_ = false;
  bool pixels_known_ = false;
};
static_assert(sizeof(DigestSlot) == 40);

struct DigestEntry {
  std::uint64_t path_hash = 0;
  std::uint32_t record_crc = 0;
  FileDigests digests;
  bool operator==(const DigestEntry&) const = default;
};

std::string FormatDigests(const std::vector<DigestEntry>& entries);
// Nothing unless `bytes` is one complete, undamaged companion of this version.
std::optional<std::vector<DigestEntry>> ParseDigests(std::string_view bytes);
// Reads the companion at `path`; nothing when it is missing, unreadable, damaged, or larger
// than `max_entries` entries could make it. Never throws for the file's sake.
std::optional<std::vector<DigestEntry>> ReadDigests(const std::string& path,
                                                    std::uint64_t max_entries);

}  // namespace duovex
