/*
 * Runs each input through the JPEG head check and then through the decoder, which is reached even
 * when the head was refused. The seeds vary the coding and colour form, and two of them are
 * damaged copies of the baseline picture.
 */
#include "image/jpeg_decoder.h"
#include "image/jpeg_head.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using duovex::test::EncodeJpeg;
  duovex::Bitmap picture(24, 17);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 15),
                       static_cast<std::uint8_t>((x + y) * 6));
    }
  }
  // Four samples for each of the 24 x 17 pixels, so the size must follow the picture's.
  std::vector<std::uint8_t> cmyk(24 * 17 * 4);
  for (std::size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = static_cast<std::uint8_t>(i * 7);
  const std::string baseline = EncodeJpeg(picture, {.quality = 75});
  // The same picture claiming 65,000 x 6,000 pixels, and one cut inside its coded data.
  std::string forged = baseline;
  // FF C0 marks a baseline frame header. Two length bytes and one precision byte follow the
  // marker, so the height sits at offset 5 and the width at 7: 0x1770 is 6,000 and 0xFDE8 is
  // 65,000. That is far beyond kFuzzLimits, while the coded data stays small.
  const std::size_t frame = forged.find("\xFF\xC0");
  forged.replace(frame + 5, 4, "\x17\x70\xFD\xE8");
  return {
      {"baseline.jpg", baseline},
      {"forged-size.jpg", forged},
      {"cut.jpg", baseline.substr(0, baseline.size() * 3 / 4)},
      {"progressive.jpg", EncodeJpeg(picture, {.quality = 75, .progressive = true})},
      {"grey.jpg", EncodeJpeg(picture, {.quality = 75, .grayscale = true})},
      {"cmyk.jpg", EncodeJpeg(picture, {.quality = 75, .cmyk = true, .cmyk_pixels = cmyk})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::CheckHead(duovex::CheckJpegHead, data, size, "fuzz.jpg");
  duovex::fuzz::DecodeOrRefuse(
      [](std::span<const std::uint8_t> bytes, const std::string& name, duovex::Bitmap& bitmap,
         const duovex::ImageLimits& limits) { duovex::DecodeJpeg(bytes, name, bitmap, limits); },
      data, size, "fuzz.jpg");
  return 0;
}
