/*
 * Computes XXH3 128-bit digests by two routes that agree on the same bytes: a stream fed in pieces
 * through Update and read by Finish, and a single call over one block.
 */
#include "core/content_digest.h"

#include <xxhash.h>

#include <cstdio>
#include <new>

namespace duovex {

struct DigestStream::State {
  struct Free {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
  };
  std::unique_ptr<XXH3_state_t, Free> xxh{XXH3_createState()};
};

DigestStream::DigestStream() : state_(std::make_unique<State>()) {
  // A created state holds no usable hash until it is reset, so the reset must precede the first
  // Update.
  if (!state_->xxh || XXH3_128bits_reset(state_->xxh.get()) != XXH_OK) throw std::bad_alloc();
}

DigestStream::~DigestStream() = default;

void DigestStream::Update(const void* data, std::size_t size) {
  if (size != 0) XXH3_128bits_update(state_->xxh.get(), data, size);
}

void DigestStream::UpdateLe32(std::uint32_t value) {
  // Shifts fix the byte order whatever the host: 0x01020304 is fed as 04 03 02 01.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  Update(bytes, sizeof bytes);
}

Digest128 DigestStream::Finish() const {
  const XXH128_hash_t hash = XXH3_128bits_digest(state_->xxh.get());
  return {.high = hash.high64, .low = hash.low64};
}

Digest128 DigestOfBytes(std::span<const std::uint8_t> bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  return {.high = hash.high64, .low = hash.low64};
}

std::string DigestHex(const Digest128& digest) {
  // 32 digits and the terminating null; zero padding keeps the width fixed, so a high half of 1
  // prints as fifteen zeros and a 1.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(digest.high),
                static_cast<unsigned long long>(digest.low));
  return text;
}

}  // namespace duovex
