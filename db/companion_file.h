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

// The whole file at `path`, or nothing when it is missing, unreadable, larger than
// `max_bytes` or grew while it was read. Never throws for the file's sake.
std::optional<std::string> ReadCompanionFile(const std::string& path, std::uint64_t max_bytes);

}  // namespace duovex
