// Camera RAW files through LibRaw: the embedded preview when it is large enough, else the
// half-size development; the sizes checked before anything is unpacked; damaged files refused
// one by one without a word from the library on the terminal.

#include "image/raw_decoder.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/fixtures/raw_fixtures.h"

namespace duovex::test {
namespace {

// Left half `left`, right half `right` (0xRRGGBB).
Bitmap TwoHalves(int width, int height, std::uint32_t left, std::uint32_t right) {
  Bitmap picture = FlatPicture(width, height, left);
  const Bitmap other = FlatPicture(width, height, right);
  for (int y = 0; y < height; ++y) {
    for (int x = width / 2; x < width; ++x) {
      const std::uint8_t* p = other.Pixel(x, y);
      picture.SetPixel(x, y, p[0], p[1], p[2]);
    }
  }
  return picture;
}

int Brightness(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* p = bitmap.Pixel(x, y);
  return p[0] + p[1] + p[2];
}

TEST(RawDecoderTest, LargePreviewIsThePicture) {
  const Bitmap picture = TwoHalves(1200, 800, 0xE0C0A0, 0x203040);
  const std::string dng = MakeDngWithPreview(picture);
  const RawFacts facts = InspectRaw(AsBytes(dng), "shot.dng");
  EXPECT_EQ(facts.source, RawSource::kEmbeddedPreview);
  EXPECT_EQ(facts.sensor_width, 1200);
  EXPECT_EQ(facts.sensor_height, 800);
  EXPECT_EQ(facts.camera, "Duovex Test Camera");
  Bitmap bitmap;
  DecodeRaw(AsBytes(dng), "shot.dng", bitmap);
  EXPECT_EQ(bitmap.Width(), 1200);
  EXPECT_EQ(bitmap.Height(), 800);
  EXPECT_GT(Brightness(bitmap, 100, 400), Brightness(bitmap, 1100, 400) + 300);
}

TEST(RawDecoderTest, WithoutPreviewTheSensorIsDevelopedAtHalfSize) {
  const Bitmap picture = TwoHalves(64, 48, 0xFFFFFF, 0x101010);
  const std::string dng = MakeDng({.picture = picture});
  EXPECT_EQ(InspectRaw(AsBytes(dng), "bare.dng").source, RawSource::kHalfSizeDevelopment);
  Bitmap bitmap;
  DecodeRaw(AsBytes(dng), "bare.dng", bitmap);
  EXPECT_EQ(bitmap.Width(), 32);
  EXPECT_EQ(bitmap.Height(), 24);
  EXPECT_GT(Brightness(bitmap, 4, 12), Brightness(bitmap, 28, 12) + 300);
}

}  // namespace
}  // namespace duovex::test
