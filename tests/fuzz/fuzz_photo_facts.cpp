// What the keeper rules read from a file's head: the JPEG quality estimate and the EXIF facts.
// Any bytes give a quality of -1 or 1..100 and never read beyond what they are given.

#include <cstdlib>

#include "image/exif_facts.h"
#include "image/jpeg_quality.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using duovex::test::EncodeJpeg;
  duovex::Bitmap picture(16, 12);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 15), static_cast<std::uint8_t>(y * 20),
                       static_cast<std::uint8_t>((x + y) * 8));
    }
  }
  return {
      {"q75.jpg", EncodeJpeg(picture, {.quality = 75})},
      {"q10.jpg", EncodeJpeg(picture, {.quality = 10})},
      {"q100-grey.jpg", EncodeJpeg(picture, {.quality = 100, .grayscale = true})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int quality = duovex::JpegQualityOf(data, size);
  if (quality != -1 && (quality < 1 || quality > 100)) std::abort();
  const duovex::ExifFacts facts = duovex::ExifFactsOf(data, size);
  if (facts.has_capture_date != (facts.capture_time != 0)) std::abort();
  return 0;
}
