/*
 * Runs arbitrary bytes through the TIFF head check and then through the full decoder. The head
 * check sees the first half of the input and then all of it, and decoding follows even when the
 * head was refused, so neither stage can hide a fault in the other. The seeds cover several sample
 * layouts and two hand-made directories, which gives mutation a start beyond the signature.
 */
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/forged_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using namespace duovex::test;
  const duovex::Bitmap picture = duovex::fuzz::SeedPattern();
  std::string cmyk;
  // Gives 5 * 3 * 4 = 60 bytes, wrapping past 255: i = 9 makes 261, stored as 5. The other layouts
  // take their share of it: 15 bytes for 8-bit grey, 30 for 16-bit grey, and the string twice,
  // 120, for four 16-bit samples.
  for (int i = 0; i < 5 * 3 * 4; ++i) cmyk += static_cast<char>(i * 29);
  // The two bare directories claim 1000 x 900 pixels, 900,000 in all, which stays under the
  // million of kFuzzLimits. With a larger size the limit could refuse them before their strip or
  // tile is looked at.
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
      // Directories whose strip or tile is empty, or lies past the end of the file.
      {"empty-strip.tif", TiffWithFields({{256, 4, 1, 1000},
                                          {257, 4, 1, 900},
                                          {258, 3, 1, 8},
                                          {259, 3, 1, 1},
                                          {262, 3, 1, 1},
                                          {273, 4, 1, 8},
                                          {277, 3, 1, 1},
                                          {278, 4, 1, 900},
                                          {279, 4, 1, 0}})},
      {"stray-tile.tif", TiffWithFields({{256, 4, 1, 1000},
                                         {257, 4, 1, 900},
                                         {258, 3, 1, 8},
                                         {259, 3, 1, 8},
                                         {262, 3, 1, 1},
                                         {277, 3, 1, 1},
                                         {322, 4, 1, 1024},
                                         {323, 4, 1, 1024},
                                         {324, 4, 1, 0x7FFF0000},
                                         {325, 4, 1, 64}})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::CheckHead(duovex::CheckTiffHead, data, size, "fuzz.tiff");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeTiff, data, size, "fuzz.tiff");
  return 0;
}
