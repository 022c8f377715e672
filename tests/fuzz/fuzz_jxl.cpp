/*
 * Feeds arbitrary bytes first to the JPEG XL head check and then to the decoder, through helpers
 * shared by the image fuzzers, starting from one plain picture and two layered ones.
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
  return {{"lossless.jxl", JxlOf(picture)},
          {"layers.jxl", JxlLayers(32, 3)},
          // More layers hidden before the first frame than the work bound lets through.
          {"many-layers.jxl", JxlLayers(32, 40)}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // No result is taken from the head check, so it does not decide whether the decoder runs.
  duovex::fuzz::CheckHead(duovex::CheckJxlHead, data, size, "fuzz.jxl");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeJxl, data, size, "fuzz.jxl");
  return 0;
}
