#pragma once
// What the database's companion files (stamps, digests, refusals) share: little-endian fields, the
// CRC-32 their trailer holds, and reading one as untrusted input with a bound on its size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duovex {

void AppendLe(std::string& out, std::uint64_t value, int bytes);
// `bytes` little-endian bytes of `in` from `at`; the caller has checked they are there.
std::uint64_t LeAt(std::string_view in, std::size_t at, int bytes);
std::uint32_t CompanionCrc(std::string_view bytes);

// The layout the companions of fixed-size entries share: an 8-byte magic, a u32 version, a u32
// entry size and a u64 entry count, then the entries, then the CRC-32 of every byte before it.
inline constexpr std::size_t kCompanionHeaderSize = 24;
inline constexpr std::size_t kCompanionTrailerSize = 4;
// The header of such a file for `count` entries, with room reserved for them and the trailer.
std::string StartFixedEntries(std::string_view magic, std::uint32_t version, std::size_t entry_size,
                              std::size_t count);
// Appends the trailer.
void FinishFixedEntries(std::string& out);
// The bytes before the trailer (the header, then the entries from kCompanionHeaderSize on),
// or nothing unless the magic, version and entry size are these, the untrusted count
// describes exactly the bytes there, and the CRC holds.
std::optional<std::string_view> FixedEntriesOf(std::string_view bytes, std::string_view magic,
                                               std::uint32_t version, std::size_t entry_size);

// The whole file at `path`, or nothing when it is missing, unreadable, larger than
// `max_bytes` or grew while it was read. Never throws for the file's sake.
std::optional<std::string> ReadCompanionFile(const std::string& path, std::uint64_t max_bytes);

}  // namespace duovex
