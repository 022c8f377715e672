/*
 * Feeds arbitrary bytes to the PNG head check and then to the decoder, both through helpers shared
 * by the image fuzzers. The seeds spread over colour types, bit depths, transparency and
 * interlacing, so that mutation starts from files that reach different decoding paths.
 */
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/extra_format_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using namespace duovex::test;
  const duovex::Bitmap picture = duovex::fuzz::SeedPattern();
  // Six by four pixels of two bytes each make 48 bytes. The step of 37 wraps at 256 without
  // repeating a value in that span.
  std::string rows16;
  for (int i = 0; i < 6 * 4 * 2; ++i) rows16 += static_cast<char>(i * 37);
  // Sample strings with zero bytes need their explicit length, or they would end at the first
  // zero. In the palette seed each row packs four 4-bit indices into two bytes: 0 1 2 3, then 1 0
  // 3 2.
  return {
      {"rgb.png", PngOf(picture)},
      {"grey16.png",
       MakePng({.width = 6, .height = 4, .bit_depth = 16, .colour = kPngGrey, .samples = rows16})},
      {"palette.png", MakePng({.width = 4,
                               .height = 2,
                               .bit_depth = 4,
                               .colour = kPngPalette,
                               .samples = std::string("\x01\x23\x10\x32", 4),
                               .palette = std::string(12, '\x7F'),
                               .transparency = std::string("\x00\x80", 2)})},
      {"rgba.png", MakePng({.width = 2,
                            .height = 1,
                            .colour = kPngRgba,
                            .samples = std::string("\x10\x80\xF0\x00\x10\x80\xF0\xC0", 8)})},
      {"interlaced.png",
       MakePng({.width = 5,
                .height = 3,
                .colour = kPngGrey,
                .samples =
                    std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 15),
                .interlaced = true})},
      // A header promising far more rows than its few bytes of zlib data can hold.
      {"lying-size.png", MakePng({.width = 1000, .height = 1000, .colour = kPngRgb})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::CheckHead(duovex::CheckPngHead, data, size, "fuzz.png");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodePng, data, size, "fuzz.png");
  return 0;
}
