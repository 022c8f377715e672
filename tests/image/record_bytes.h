#pragma once
// A record as the bytes the database stores, so tests compare every field at once.

#include <array>
#include <cstdint>

#include "core/fingerprint_record.h"

namespace duovex::test {

inline std::array<std::uint8_t, kRecordSize> RecordBytes(const FingerprintRecord& record) {
  std::array<std::uint8_t, kRecordSize> bytes{};
  record.WriteTo(bytes);
  return bytes;
}

}  // namespace duovex::test
