/*
 * Runs each input through the GIF head check and then through the full decoder, both of which may
 * refuse it only by throwing an Error. CheckHead swallows a refusal, so the decoder also sees
 * input whose head was turned down.
 */
#include "image/gif_decoder.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using duovex::test::EncodeGif;
  using duovex::test::GifFrame;
  // Indexes cycle through 0 to 3, so each one has an entry in the four-colour map below.
  std::vector<std::uint8_t> ramp(12 * 9);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i % 4);
  const std::vector<std::array<std::uint8_t, 3>> map = {
      {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // The seeds cover a global map, interlaced rows with a transparent index, and two frames that
  // carry their own maps. In the last one the first frame spans columns 3 to 14 and rows 4 to 12,
  // inside its 20 x 20 screen.
  return {
      {"plain.gif", EncodeGif({.screen_width = 12,
                               .screen_height = 9,
                               .global_map = map,
                               .frames = {{.width = 12, .height = 9, .indexes = ramp}}})},
      {"interlaced.gif", EncodeGif({.screen_width = 12,
                                    .screen_height = 9,
                                    .global_map = map,
                                    .frames = {{.width = 12,
                                                .height = 9,
                                                .interlace = true,
                                                .indexes = ramp,
                                                .transparent = 2}}})},
      {"local.gif",
       EncodeGif(
           {.screen_width = 20,
            .screen_height = 20,
            .frames =
                {{.left = 3, .top = 4, .width = 12, .height = 9, .indexes = ramp, .local_map = map},
                 {.width = 12, .height = 9, .indexes = ramp, .local_map = map}}})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::CheckHead(duovex::CheckGifHead, data, size, "fuzz.gif");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeGif, data, size, "fuzz.gif");
  return 0;
}
