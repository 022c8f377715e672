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
  // The whole picture starts in the left colour and the right half is then copied over from a
  // second flat one. With an odd width the right part is the wider by one column.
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

// A sum from 0 to 765 that does not depend on the channel order. The tests compare two such sums
// with a margin, since JPEG loss and RAW development keep colours from coming back exactly.
int Brightness(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* p = bitmap.Pixel(x, y);
  return p[0] + p[1] + p[2];
}

TEST(RawDecoderTest, LargePreviewIsThePicture) {
  const Bitmap picture = TwoHalves(1200, 800, 0xE0C0A0, 0x203040);
  const std::string dng = MakeDngWithPreview(picture);
  // InspectRaw answers which picture would be taken and the facts about it without a bitmap to
  // fill; DecodeRaw below has to act on the same choice.
  const RawFacts facts = InspectRaw(AsBytes(dng), "shot.dng");
  EXPECT_EQ(facts.source, RawSource::kEmbeddedPreview);
  EXPECT_EQ(facts.sensor_width, 1200);
  EXPECT_EQ(facts.sensor_height, 800);
  EXPECT_EQ(facts.camera, "Duovex Test Camera");
  Bitmap bitmap;
  DecodeRaw(AsBytes(dng), "shot.dng", bitmap);
  EXPECT_EQ(bitmap.Width(), 1200);
  EXPECT_EQ(bitmap.Height(), 800);
  // The left colour sums to 224 + 192 + 160 = 576 and the right one to 32 + 48 + 64 = 144. The gap
  // of 432 leaves room above the 300 asked for, and both points lie far from the seam at x = 600.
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
  // The seam is now at x = 16 of 32. White against 0x101010 is 765 against 48 before development,
  // so a gap of 300 holds even if the tones move a good deal.
  EXPECT_GT(Brightness(bitmap, 4, 12), Brightness(bitmap, 28, 12) + 300);
}

// Keeps the leading part, rounded down: 0.6 of 1001 bytes is 600. The fraction is meant to lie
// between 0 and 1.
std::string Part(const std::string& bytes, double fraction) {
  return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
}

// The name serves twice: it is handed to the decoder as the file's name and must then turn up in
// the error text.
struct DamagedCase {
  std::string name;
  std::string bytes;
  std::string says;  // a part of the error's text
};

std::vector<DamagedCase> DamagedCases() {
  const Bitmap picture = TwoHalves(64, 48, 0xFFFFFF, 0x101010);
  const std::string bare = MakeDng({.picture = picture});
  const Bitmap large = TwoHalves(1200, 800, 0xE0C0A0, 0x203040);
  // The search below looks for these exact bytes inside the DNG, so the quality has to be the one
  // MakeDngWithPreview encodes with.
  const std::string jpeg = EncodeJpeg(large, {.quality = 95});
  const std::string with_preview = MakeDngWithPreview(large);
  // The preview comes first after the directories, so this cuts it in the middle.
  const std::size_t preview_end = with_preview.find(jpeg) + jpeg.size();
  // The huge sizes are only stated, with 64 x 48 samples behind them, so the refusal must come
  // from the numbers in the header. The second of them also carries a preview large enough to be
  // used, which must not save the file. unknown-camera.nef is a sound JPEG under a RAW name, so
  // the extension alone does not make a RAW picture.
  return {
      {.name = "empty.dng", .bytes = "", .says = "cut short"},
      {.name = "header-only.dng", .bytes = bare.substr(0, 8), .says = "cut short"},
      {.name = "truncated-samples.dng", .bytes = Part(bare, 0.6), .says = "cut short"},
      {.name = "truncated-preview.dng",
       .bytes = with_preview.substr(0, preview_end - jpeg.size() / 2),
       .says = "cut short"},
      {.name = "huge-sensor.dng",
       .bytes = MakeDng({.picture = picture, .stated_width = 60000, .stated_height = 60000}),
       .says = "too large"},
      {.name = "huge-sensor-with-preview.dng",
       .bytes = MakeDng({.picture = picture,
                         .preview = EncodeJpeg(FlatPicture(1200, 800, 0x808080)),
                         .preview_width = 1200,
                         .preview_height = 800,
                         .stated_width = 60000,
                         .stated_height = 60000}),
       .says = "too large"},
      {.name = "unknown-camera.nef",
       .bytes = EncodeJpeg(FlatPicture(40, 30, 0x808080)),
       .says = "not a RAW picture of a known camera"},
      {.name = "text.cr2", .bytes = std::string(5000, 'x'), .says = "not a RAW picture"},
  };
}

TEST(RawDecoderTest, DamagedFilesAreRefusedQuietly) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap;
    // gtest allows one stderr capture at a time, so it has to be closed by GetCapturedStderr
    // before the next case opens its own; no check that could return early stands in between.
    testing::internal::CaptureStderr();
    // Stays empty if nothing is thrown, and the searches below then fail, so a damaged file that
    // is accepted does not pass unnoticed.
    std::string message;
    try {
      DecodeRaw(AsBytes(c.bytes), c.name, bitmap, {});
    } catch (const FormatError& error) {
      message = error.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

// One side of 1000 is enough for the preview to be taken, and the area does not count: 1000 x 100
// has 100000 pixels and is used, while 999 x 999 has nearly ten times as many and is not.
TEST(RawDecoderTest, TheChoiceOfPictureFollowsThePreviewsSize) {
  struct Case {
    const char* name;
    int width;
    int height;
    RawSource source;
  };
  const Case cases[] = {
      {.name = "wide enough", .width = 1000, .height = 100, .source = RawSource::kEmbeddedPreview},
      {.name = "tall enough", .width = 100, .height = 1000, .source = RawSource::kEmbeddedPreview},
      {.name = "too small", .width = 999, .height = 999, .source = RawSource::kHalfSizeDevelopment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap preview = FlatPicture(c.width, c.height, 0x808080);
    // The sensor is much smaller than the previews, so the size of the decoded bitmap tells which
    // of the two was used.
    const std::string dng = MakeDng({.picture = FlatPicture(40, 30, 0x808080),
                                     .preview = EncodeJpeg(preview),
                                     .preview_width = c.width,
                                     .preview_height = c.height});
    EXPECT_EQ(InspectRaw(AsBytes(dng), "x.dng").source, c.source);
    Bitmap bitmap;
    DecodeRaw(AsBytes(dng), "x.dng", bitmap);
    const bool preview_taken = c.source == RawSource::kEmbeddedPreview;
    // The 40 x 30 sensor developed at half size gives 20 x 15.
    EXPECT_EQ(bitmap.Width(), preview_taken ? c.width : 20);
    EXPECT_EQ(bitmap.Height(), preview_taken ? c.height : 15);
  }
}

TEST(RawDecoderTest, LinearSamplesAreDevelopedToo) {
  const std::string dng =
      MakeDng({.picture = TwoHalves(64, 48, 0xFFFFFF, 0x101010), .linear = true});
  Bitmap bitmap;
  DecodeRaw(AsBytes(dng), "linear.dng", bitmap);
  // Fatal, because the sample points below are worked out from the bitmap's own size, which this
  // test leaves open; an empty bitmap has no pixel to read.
  ASSERT_FALSE(bitmap.Empty());
  EXPECT_GT(Brightness(bitmap, 2, bitmap.Height() / 2),
            Brightness(bitmap, bitmap.Width() - 3, bitmap.Height() / 2) + 300);
}

TEST(RawDecoderTest, TheSensorSizeIsCheckedBeforeUnpacking) {
  const std::string dng = MakeDng({.picture = FlatPicture(64, 48, 0x808080)});
  Bitmap bitmap;
  // Each limit is one below what the file has: a side of 64 against 63, and 64 * 48 = 3072 pixels
  // against 3071. One goes through DecodeRaw and the other through InspectRaw, so both entry
  // points must apply limits.
  EXPECT_THROW(DecodeRaw(AsBytes(dng), "small-limit.dng", bitmap, {.max_side = 63}), FormatError);
  EXPECT_THROW(InspectRaw(AsBytes(dng), "small-limit.dng", {.max_pixels = 64 * 48 - 1}),
               FormatError);
}

}  // namespace
}  // namespace duovex::test
