#pragma once
// Bounds-checked little-endian field access for the formats we parse ourselves (BMP, ICO).
// Every read names the field, so a truncated file reports what was missing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/error.h"

namespace duovex {

class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> data, const std::string& name)
      : data_(data), name_(name) {}

  std::size_t size() const { return data_.size(); }
  const std::string& name() const { return name_; }

  // Throws unless `count` bytes from `offset` lie inside the data; overflow-safe.
  void Require(std::uint64_t offset, std::uint64_t count, const char* what) const {
    if (offset > data_.size() || count > data_.size() - offset) {
      throw FormatError(name_ + ": truncated file (" + what + ")");
    }
  }
  std::span<const std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t count,
                                      const char* what) const {
    Require(offset, count, what);
    return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }
  std::uint8_t U8(std::uint64_t offset, const char* what) const {
    Require(offset, 1, what);
    return data_[offset];
  }
  std::uint16_t U16(std::uint64_t offset, const char* what) const {
    Require(offset, 2, what);
    return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  std::uint32_t U32(std::uint64_t offset, const char* what) const {
    Require(offset, 4, what);
    return static_cast<std::uint32_t>(data_[offset]) |
           static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
           static_cast<std::uint32_t>(data_[offset + 3]) << 24;
  }
  std::int32_t I32(std::uint64_t offset, const char* what) const {
    return static_cast<std::int32_t>(U32(offset, what));
  }

  [[noreturn]] void Fail(const std::string& cause) const {
    throw FormatError(name_ + ": " + cause);
  }

 private:
  std::span<const std::uint8_t> data_;
  std::string name_;
};

}  // namespace duovex
