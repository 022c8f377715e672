#pragma once
// 128-bit digests (XXH3-128) of what a file holds: its bytes, and the pixels it decodes to.
// The bytes' digest is the value the removal journal keeps for a removed file, in the same
// hexadecimal form, so both can be compared as texts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace duovex {

struct Digest128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const Digest128&) const = default;
};

// What is known of one file's content. Either digest may be unknown: a record reused from an
// older database, or a file whose companion entry was damaged.
struct FileDigests {
  std::optional<Digest128> content;  // the file's bytes
  // The decoded picture: width and height as two little-endian 32-bit values, then every row
  // top down as blue, green, red bytes, exactly as the decoder handed them over.
  std::optional<Digest128> pixels;
  bool operator==(const FileDigests&) const = default;
};

// A digest fed in pieces; equal to one over the pieces joined.
class DigestStream {
 public:
  DigestStream();
  ~DigestStream();
  DigestStream(const DigestStream&) = delete;
  DigestStream& operator=(const DigestStream&) = delete;

  void Update(const void* data, std::size_t size);
  void UpdateLe32(std::uint32_t value);
  Digest128 Finish() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Digest128 DigestOfBytes(std::span<const std::uint8_t> bytes);

// 32 lower-case hexadecimal digits, the high half first.
std::string DigestHex(const Digest128& digest);

}  // namespace duovex
