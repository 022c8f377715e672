/*
 * Feeds arbitrary bytes to the JPEG XL decoder, where only a thrown Error counts as a refusal; the
 * one seed is an encoded copy of the shared 24 x 17 pattern.
 */
#include "image/extra_format_decoders.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/extra_format_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using namespace duovex::test;
  const duovex::Bitmap picture = duovex::fuzz::SeedPattern();
  return {{"lossless.jxl", JxlOf(picture)}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeJxl, data, size, "fuzz.jxl");
  return 0;
}
