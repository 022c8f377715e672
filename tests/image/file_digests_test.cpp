// The digests a fingerprinted file comes back with: the bytes' digest is the removal journal's
// content hash of the same file, and the pixels' digest depends on the decoded picture alone,
// whatever format, decoding path (rows or whole bitmap) or border cutting gave it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/content_digest.h"
#include "image/fingerprint_file.h"
#include "image/image_loader.h"
#include "image/pixel_digest.h"
#include "removal/content_hash.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/painted_bitmap.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

// A white field (which border cutting takes off) around a two-coloured picture.
Bitmap Framed(int width, int height) {
  Bitmap picture = test::Painted(width, height, test::kWhite);
  test::Paint(picture, Rect{.left = 6, .top = 5, .right = width - 6, .bottom = height - 5},
              test::Colour{.blue = 40, .green = 90, .red = 200});
  test::Paint(picture, Rect{.left = 10, .top = 9, .right = width / 2, .bottom = height / 2},
              test::Colour{.blue = 220, .green = 30, .red = 10});
  return picture;
}

std::string BmpOf(const Bitmap& picture) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(picture.Height()));
  for (int y = 0; y < picture.Height(); ++y) {
    rows.emplace_back(reinterpret_cast<const char*>(picture.Row(y)), picture.RowBytes());
  }
  return test::MakeBmp(
      {.width = picture.Width(), .height = picture.Height(), .pixels = test::PackRows(rows)});
}

FileDigests DigestsOf(const std::string& path, bool cut_fields) {
  const FingerprintOutcome outcome =
      FingerprintFile(path, {.cut_fields = cut_fields, .extra_formats = true});
  EXPECT_TRUE(outcome.ok()) << path;
  return outcome.ok() ? outcome.digests() : FileDigests{};
}

TEST(FileDigests, TheBytesDigestIsTheRemovalJournalsContentHash) {
  const test::TempFolder folder;
  const Bitmap picture = Framed(40, 30);
  for (const std::string& path :
       {folder.Write("a.bmp", BmpOf(picture)), folder.Write("a.jpg", test::EncodeJpeg(picture)),
        folder.Write("a.png", test::PngOf(picture))}) {
    const FileDigests digests = DigestsOf(path, false);
    ASSERT_TRUE(digests.content) << path;
    std::string journal_hex;
    ASSERT_EQ(HashFileContent(path, journal_hex), 0);
    EXPECT_EQ(DigestHex(*digests.content), journal_hex) << path;
    const std::string bytes = test::ReadFile(path);
    EXPECT_EQ(*digests.content,
              DigestOfBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  }
}

TEST(FileDigests, ThePixelsDigestFollowsThePictureNotTheFile) {
  const test::TempFolder folder;
  const Bitmap picture = Framed(40, 30);
  const std::string jpeg = folder.Write("a.jpg", test::EncodeJpeg(picture, {.quality = 60}));
  // The JPEG's own decode, written as a BMP: the same pixels through the whole-bitmap path.
  Bitmap decoded;
  LoadImageAsBitmap(jpeg, decoded);
  Bitmap changed = picture;
  changed.SetPixel(20, 15, 1, 2, 3);

  struct Case {
    const char* name;
    std::string a;
    std::string b;
    bool same_pixels;
  };
  const Case cases[] = {
      {.name = "BMP and lossless PNG",
       .a = folder.Write("b.bmp", BmpOf(picture)),
       .b = folder.Write("b.png", test::PngOf(picture)),
       .same_pixels = true},
      {.name = "JPEG rows and a BMP of its decode",
       .a = jpeg,
       .b = folder.Write("decoded.bmp", BmpOf(decoded)),
       .same_pixels = true},
      {.name = "one pixel changed",
       .a = folder.Write("c.bmp", BmpOf(picture)),
       .b = folder.Write("d.bmp", BmpOf(changed)),
       .same_pixels = false},
      {.name = "same pixels, one row less",
       .a = folder.Write("e.png", test::PngOf(Framed(40, 30))),
       .b = folder.Write("f.png", test::PngOf(Framed(40, 29))),
       .same_pixels = false},
  };
  for (const Case& c : cases) {
    for (const bool cut_fields : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (cut_fields ? ", cutting on" : ", cutting off"));
      const FileDigests a = DigestsOf(c.a, cut_fields);
      const FileDigests b = DigestsOf(c.b, cut_fields);
      ASSERT_TRUE(a.pixels && b.pixels);
      EXPECT_EQ(*a.pixels == *b.pixels, c.same_pixels);
      EXPECT_NE(a.content, b.content);
      // Border cutting changes the record, never the digest of the picture as decoded.
      EXPECT_EQ(a.pixels, DigestsOf(c.a, !cut_fields).pixels);
    }
  }
  EXPECT_EQ(DigestsOf(cases[0].a, false).pixels, PixelDigestOf(picture));
}

TEST(FileDigests, ARefusedFileHasNone) {
  const test::TempFolder folder;
  const FingerprintOutcome outcome = FingerprintFile(folder.Write("bad.bmp", "BM nothing"), {});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.digests(), FileDigests{});
}

}  // namespace
}  // namespace duovex
