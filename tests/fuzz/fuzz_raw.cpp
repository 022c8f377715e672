/*
 * Feeds arbitrary bytes to the raw decoder and then to the raw inspector, both held to
 * kFuzzLimits. The seeds are small DNG pictures built in memory and handed to WriteSeedsIfAsked
 * when the fuzzer starts. A duovex::Error from either call is a normal refusal; another exception
 * escapes and ends the run as a crash.
 */
#include "image/raw_decoder.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/fixtures/raw_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using namespace duovex::test;
  const duovex::Bitmap picture = duovex::fuzz::SeedPattern();
  // A preview long enough on one side to be taken, and small enough for the replay's length.
  duovex::Bitmap strip(1000, 8);
  // Columns wrap at 256, so column 999 gets 231, and the rows end at 7 * 30 = 210: each channel
  // stays within a byte.
  for (int x = 0; x < strip.Width(); ++x) {
    for (int y = 0; y < strip.Height(); ++y) strip.SetPixel(x, y, x % 256, y * 30, 128);
  }
  return {
      {"cfa.dng", MakeDng({.picture = picture})},
      {"linear.dng", MakeDng({.picture = picture, .linear = true})},
      {"preview.dng", MakeDng({.picture = picture,
                               .preview = EncodeJpeg(strip, {.quality = 50}),
                               .preview_width = strip.Width(),
                               .preview_height = strip.Height()})},
      {"dated.dng", MakeDng({.picture = picture, .date_time = "2026:05:04 10:11:12"})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decode = [](std::span<const std::uint8_t> bytes, const std::string& name,
                         duovex::Bitmap& bitmap, const duovex::ImageLimits& limits) {
    duovex::DecodeRaw(bytes, name, bitmap, limits);
  };
  duovex::fuzz::DecodeOrRefuse(decode, data, size, "fuzz.dng");
  // DecodeOrRefuse swallows the decoder's Error, so inspection also runs on input the decoder
  // refused and needs a catch of its own.
  try {
    duovex::InspectRaw(std::span<const std::uint8_t>(data, size), "fuzz.dng",
                       duovex::fuzz::kFuzzLimits);
  } catch (const duovex::Error&) {
  }
  return 0;
}
