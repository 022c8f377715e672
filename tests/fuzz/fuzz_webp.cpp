/*
 * Runs arbitrary bytes through the WebP head check, on half the input and on all of it, and then
 * through the decoder whatever the check said. Seeds cover lossless, lossy, alpha and animated
 * files.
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
  // The length must match the 24 x 17 pixels of SeedPattern, 408 values. They wrap at 256, so
  // entry 86 holds 258 - 256 = 2.
  std::vector<std::uint8_t> alpha(24 * 17);
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i * 3);
  return {
      {"lossless.webp", WebpOf(picture)},
      {"lossy.webp", WebpOf(picture, {.lossless = false})},
      {"alpha.webp", WebpOf(picture, {.lossless = false, .alpha = true, .alpha_values = alpha})},
      {"animated.webp", WebpOf(picture, {.animated = true})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::CheckHead(duovex::CheckWebpHead, data, size, "fuzz.webp");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeWebp, data, size, "fuzz.webp");
  return 0;
}
