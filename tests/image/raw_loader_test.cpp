// Camera RAW files through the loader and the fingerprint: only with the option, and a RAW whose
// preview is a camera's JPEG fingerprints as that JPEG does.

#include <gtest/gtest.h>

#include "image/fingerprint_file.h"
#include "image/image_kind.h"
#include "image/image_loader.h"
#include "image/preview_loader.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/fixtures/raw_fixtures.h"
#include "tests/image/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

TEST(RawKinds, ExtensionsCountOnlyWithTheOption) {
  struct Case {
    const char* path;
    bool raw;  // IsRawExtension
    ImageKind with_option;
  };
  // Only the last extension counts, in either case of letters: a.dng.jpg is a JPEG, and the dot in
  // the folder of /x.dng/a gives the file no extension. A plain .raw is not on the list.
  const Case cases[] = {
      {.path = "a.dng", .raw = true, .with_option = ImageKind::kRaw},
      {.path = "/p/IMG_1.CR3", .raw = true, .with_option = ImageKind::kRaw},
      {.path = "a.Nef", .raw = true, .with_option = ImageKind::kRaw},
      {.path = "a.3fr", .raw = true, .with_option = ImageKind::kRaw},
      {.path = "a.iiq", .raw = true, .with_option = ImageKind::kRaw},
      {.path = "a.x3f", .raw = true, .with_option = ImageKind::kRaw},
      {.path = "a.dng.jpg", .raw = false, .with_option = ImageKind::kJpeg},
      {.path = "a.raw", .raw = false, .with_option = ImageKind::kNone},
      {.path = "/x.dng/a", .raw = false, .with_option = ImageKind::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRawExtension(c.path), c.raw) << c.path;
    EXPECT_EQ(ImageKindOf(c.path, false, true), c.with_option) << c.path;
    // The third argument turns RAW on; without it a RAW name is no image, and the second argument
    // alone does not change that. The other rows are left out, since a.dng.jpg is a JPEG either
    // way.
    if (c.raw) {
      EXPECT_EQ(ImageKindOf(c.path), ImageKind::kNone) << c.path;
      EXPECT_EQ(ImageKindOf(c.path, true), ImageKind::kNone) << c.path;
    }
  }
}

// The first two channels rise slowly and stay below 255, as the product is divided last: 1299 *
// 255 / 1300 is 254. The third wraps at 256, which puts sharp diagonal steps into the picture.
Bitmap Gradient(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>(x * 255 / width),
                       static_cast<std::uint8_t>(y * 255 / height),
                       static_cast<std::uint8_t>((x + y) % 256));
    }
  }
  return picture;
}

TEST(RawFingerprint, ThePreviewFingerprintsAsTheCamerasJpeg) {
  TempFolder folder;
  const Bitmap picture = Gradient(1300, 900);
  // Encoded once and used twice, as the preview inside the DNG and as a file of its own, so both
  // paths decode identical JPEG bytes.
  const std::string jpeg = EncodeJpeg(picture, {.quality = 95});
  const std::string raw = folder.Write("shot.dng", MakeDng({.picture = picture,
                                                            .preview = jpeg,
                                                            .preview_width = picture.Width(),
                                                            .preview_height = picture.Height()}));
  const std::string camera_jpeg = folder.Write("shot.jpg", jpeg);
  for (const bool cut_fields : {false, true}) {
    SCOPED_TRACE(cut_fields ? "borders cut" : "whole picture");
    const FingerprintOutcome from_raw =
        FingerprintFile(raw, {.cut_fields = cut_fields, .raw_formats = true});
    const FingerprintOutcome from_jpeg = FingerprintFile(camera_jpeg, {.cut_fields = cut_fields});
    ASSERT_TRUE(from_raw.ok()) << from_raw.refusal().message;
    ASSERT_TRUE(from_jpeg.ok());
    // Copies, because the file size is cleared below. It is the one field that has to differ, the
    // DNG holding more than its preview, and it would spoil the byte comparison.
    FingerprintRecord a = from_raw.record();
    FingerprintRecord b = from_jpeg.record();
    EXPECT_NE(a.FileSize, b.FileSize);
    a.FileSize = b.FileSize = 0;
    EXPECT_EQ(RecordBytes(a), RecordBytes(b));
    // The pixel digest follows the decoded picture and so agrees, while the content digest still
    // tells the two files apart.
    EXPECT_EQ(from_raw.digests().pixels, from_jpeg.digests().pixels);
    EXPECT_NE(from_raw.digests().content, from_jpeg.digests().content);
  }

  const FingerprintOutcome without = FingerprintFile(raw, {});
  ASSERT_FALSE(without.ok());
  EXPECT_EQ(without.refusal().kind, RefusalKind::kNotAnImage);
  Bitmap bitmap;
  // Without the RAW option the loader does not throw for such a file but leaves the bitmap empty.
  LoadImageAsBitmap(raw, bitmap, true);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(RawFingerprint, APreviewIsDecodedReducedForTheBox) {
  TempFolder folder;
  const Bitmap picture = Gradient(1600, 1200);
  // A DNG under a .nef name, so the decoder has to go by the content rather than the extension.
  const std::string raw = folder.Write("shot.nef", MakeDngWithPreview(picture));
  Bitmap bitmap;
  // The return value is the size of the full picture, while the bitmap may hold a reduced one. A
  // quarter gives 400 x 300, which covers the 337 x 145 box; an eighth would be 200 x 150 and too
  // narrow.
  const PictureSize full = LoadPreviewBitmap(raw, 337, 145, bitmap);
  EXPECT_EQ(full.width, 1600);
  EXPECT_EQ(full.height, 1200);
  EXPECT_EQ(bitmap.Width(), 400);  // a quarter still covers the box
  EXPECT_EQ(bitmap.Height(), 300);

  const std::string bare = folder.Write("bare.dng", MakeDng({.picture = Gradient(80, 60)}));
  // With no preview, the full size is that of the half-size development, 40 x 30 from an 80 x 60
  // sensor. It is smaller than the box and is not enlarged, and the bitmap still holding the 400 x
  // 300 picture must take the new size.
  const PictureSize developed = LoadPreviewBitmap(bare, 337, 145, bitmap);
  EXPECT_EQ(developed.width, 40);
  EXPECT_EQ(developed.height, 30);
  EXPECT_EQ(bitmap.Width(), 40);
}

}  // namespace
}  // namespace duovex::test
