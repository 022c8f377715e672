/*
 * Feeds arbitrary bytes to the TIFF decoder, accepting a decoded picture or a thrown Error, from
 * seeds that vary the samples per pixel, the bit depth and the number of pages.
 */
#include "image/extra_format_decoders.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/extra_format_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using namespace duovex::test;
  const duovex::Bitmap picture = duovex::fuzz::SeedPattern();
  // 60 bytes, one 5 x 3 picture of four 8-bit samples. The other seeds reuse them by size: 15
  // bytes for 8-bit grey, 30 for 16-bit grey, and the string twice, 120 bytes, for four 16-bit
  // samples.
  std::string cmyk;
  for (int i = 0; i < 5 * 3 * 4; ++i) cmyk += static_cast<char>(i * 29);
  // In TIFF, photometric 5 means separated inks (CMYK) and 1 means grey with zero as black; an
  // extra sample of 2 is alpha not multiplied into the colours.
  return {
      {"rgb.tif", TiffOf(picture)},
      {"cmyk.tif",
       MakeTiff(
           {.width = 5, .height = 3, .samples_per_pixel = 4, .photometric = 5, .pixels = cmyk})},
      {"grey-pages.tif", MakeTiff({.width = 5,
                                   .height = 3,
                                   .samples_per_pixel = 1,
                                   .photometric = 1,
                                   .pixels = cmyk.substr(0, 15),
                                   .pages = 2})},
      {"grey16.tif", MakeTiff({.width = 5,
                               .height = 3,
                               .samples_per_pixel = 1,
                               .bits = 16,
                               .photometric = 1,
                               .pixels = cmyk.substr(0, 30)})},
      {"rgba16.tif", MakeTiff({.width = 5,
                               .height = 3,
                               .samples_per_pixel = 4,
                               .bits = 16,
                               .extra_sample = 2,
                               .pixels = cmyk + cmyk})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeTiff, data, size, "fuzz.tiff");
  return 0;
}
