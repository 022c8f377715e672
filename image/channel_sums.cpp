#include "image/channel_sums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace duovex {

void AddPixelsPlain(const std::uint8_t* pixels, std::size_t count, ChannelSums& sums) {
  std::int64_t blue = 0;
  std::int64_t green = 0;
  std::int64_t red = 0;
  const std::uint8_t* end = pixels + count * 3;
  for (const std::uint8_t* p = pixels; p != end; p += 3) {
    blue += p[0];
    green += p[1];
    red += p[2];
  }
  sums.blue += blue;
  sums.green += green;
  sums.red += red;
}

#if defined(__SSE2__)

namespace {

// 48 bytes (16 pixels) are three 16-byte blocks in which the channels take turns: byte i of
// block k belongs to channel (16 k + i) mod 3. Masking one channel's bytes and summing them
// with the sum-of-absolute-differences instruction against zero adds 8 bytes per 64-bit lane.
struct MaskTable {
  alignas(16) std::uint8_t bytes[3][3][16];  // [block][channel][byte]
};

constexpr MaskTable MakeMaskTable() {
  MaskTable table{};
  for (int block = 0; block < 3; ++block) {
    for (int channel = 0; channel < 3; ++channel) {
      for (int i = 0; i < 16; ++i) {
        table.bytes[block][channel][i] = (16 * block + i) % 3 == channel ? 0xFF : 0x00;
      }
    }
  }
  return table;
}

constexpr MaskTable kMasks = MakeMaskTable();

__m128i Mask(int block, int channel) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.bytes[block][channel]));
}

std::int64_t LaneTotal(__m128i lanes) {
  alignas(16) std::int64_t both[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(both), lanes);
  return both[0] + both[1];
}

}  // namespace

void AddPixels(const std::uint8_t* pixels, std::size_t count, ChannelSums& sums) {
  constexpr std::size_t kStep = 16;  // pixels per round
  if (count < kStep) {
    AddPixelsPlain(pixels, count, sums);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  // Written out rather than looped: kept in registers, the nine masks and three totals make
  // the loop about three times faster at -O2.
  const __m128i blue0 = Mask(0, 0), green0 = Mask(0, 1), red0 = Mask(0, 2);
  const __m128i blue1 = Mask(1, 0), green1 = Mask(1, 1), red1 = Mask(1, 2);
  const __m128i blue2 = Mask(2, 0), green2 = Mask(2, 1), red2 = Mask(2, 2);
  const auto add = [zero](__m128i total, __m128i bytes, __m128i mask) {
    return _mm_add_epi64(total, _mm_sad_epu8(_mm_and_si128(bytes, mask), zero));
  };
  __m128i total[3] = {zero, zero, zero};
  const std::size_t rounds = count / kStep;
  const std::uint8_t* p = pixels;
  for (std::size_t r = 0; r < rounds; ++r, p += 3 * kStep) {
    const __m128i block0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i block1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i block2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    total[0] = add(add(add(total[0], block0, blue0), block1, blue1), block2, blue2);
    total[1] = add(add(add(total[1], block0, green0), block1, green1), block2, green2);
    total[2] = add(add(add(total[2], block0, red0), block1, red1), block2, red2);
  }
  sums.blue += LaneTotal(total[0]);
  sums.green += LaneTotal(total[1]);
  sums.red += LaneTotal(total[2]);
  AddPixelsPlain(p, count - rounds * kStep, sums);
}

#else

void AddPixels(const std::uint8_t* pixels, std::size_t count, ChannelSums& sums) {
  AddPixelsPlain(pixels, count, sums);
}

#endif

}  // namespace duovex
