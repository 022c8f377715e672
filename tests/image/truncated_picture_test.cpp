// A picture whose data ends before its last row is refused in every format: the rows a decoder
// would invent (grey, black, or the last ones repeated) would make a fingerprint of a picture
// that does not exist, and such a file could then win a pair against the intact one.

#include <gtest/gtest.h>

#include "core/error.h"
#include "image/image_loader.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// Colour noise over a gradient, so that every part of the coded data carries pixels.
Bitmap NoisyPicture(int width, int height) {
  Bitmap picture;
  picture.Resize(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.Row(y);
    for (int x = 0; x < width * 3; ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = static_cast<std::uint8_t>((x + y * 2) / 2 + (state >> 27));
    }
  }
  return picture;
}

std::string Cut(const std::string& bytes, int percent) {
  return bytes.substr(0, bytes.size() * percent / 100);
}

struct TruncatedCase {
  std::string name;    // its extension chooses the decoder
  std::string intact;  // decodes
  std::string cut;     // must be refused
};

std::vector<TruncatedCase> TruncatedCases() {
  const Bitmap picture = NoisyPicture(96, 64);
  const Bitmap grey_rows = NoisyPicture(64, 96);
  const std::string tiff = PlainTiffOf(picture);
  const std::string one_strip = PlainTiffOf(picture, {.rows_per_strip = 64});
  const std::string deflated = PlainTiffOf(picture, {.deflate = true});
  const std::string deflated_strip = PlainTiffOf(picture, {.rows_per_strip = 64, .deflate = true});
  const std::string arithmetic = EncodeJpeg(picture, {.quality = 90, .arithmetic = true});
  const std::string progressive_arithmetic =
      EncodeJpeg(picture, {.quality = 90, .progressive = true, .arithmetic = true});
  const std::string huffman = EncodeJpeg(picture, {.quality = 90});
  const std::string png = PngOf(picture);
  // IHDR, then an IDAT of half the rows, then IEND: a whole file whose picture data stops.
  std::string half_rows;
  for (int y = 0; y < 32; ++y) {
    half_rows.append(reinterpret_cast<const char*>(picture.Row(y)), 96 * 3);
  }
  const std::string short_png = MakePng({.width = 96, .height = 64, .samples = half_rows});
  const std::string lossless_webp = WebpOf(picture);
  const std::string lossy_webp = WebpOf(picture, {.lossless = false});
  const std::string jxl = JxlOf(picture);
  std::vector<TruncatedCase> cases = {
      {"strips-cut.tif", tiff, Cut(tiff, 60)},
      {"one-strip-cut.tif", one_strip, Cut(one_strip, 60)},
      {"deflate-strips-cut.tif", deflated, Cut(deflated, 60)},
      {"deflate-one-strip-cut.tif", deflated_strip, Cut(deflated_strip, 60)},
      {"strip-past-the-end.tif", tiff, PlainTiffOf(picture, {.stray_strip = true})},
      {"arithmetic-cut.jpg", arithmetic, Cut(arithmetic, 60)},
      {"arithmetic-progressive-cut.jpg", progressive_arithmetic, Cut(progressive_arithmetic, 60)},
      {"huffman-cut.jpg", huffman, Cut(huffman, 60)},
      {"cut.png", png, Cut(png, 60)},
      {"short-data.png", png, short_png},
      {"lossless-cut.webp", lossless_webp, Cut(lossless_webp, 60)},
      {"lossless-cut-late.webp", lossless_webp, Cut(lossless_webp, 95)},
      {"lossy-cut.webp", lossy_webp, Cut(lossy_webp, 60)},
      {"lossy-cut-late.webp", lossy_webp, Cut(lossy_webp, 95)},
      {"cut.jxl", jxl, Cut(jxl, 60)},
      {"cut-late.jxl", jxl, Cut(jxl, 95)},
  };
  for (const bool av1 : {false, true}) {
    const std::string heif = HeifOf(grey_rows, av1);
    if (heif.empty()) continue;  // no encoder for that coding here
    const std::string extension = av1 ? ".avif" : ".heic";
    cases.push_back({"cut" + extension, heif, Cut(heif, 60)});
    cases.push_back({"cut-late" + extension, heif, Cut(heif, 95)});
  }
  return cases;
}

TEST(TruncatedPicture, EveryFormatRefusesDataThatEndsBeforeTheLastRow) {
  TempFolder folder;
  for (const TruncatedCase& c : TruncatedCases()) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap;
    try {
      LoadImageAsBitmap(folder.Write("intact-" + c.name, c.intact), bitmap, true);
    } catch (const Error& e) {
      ADD_FAILURE() << "the intact file is refused: " << e.what();
      continue;
    }
    EXPECT_FALSE(bitmap.Empty());
    const std::string path = folder.Write(c.name, c.cut);
    try {
      LoadImageAsBitmap(path, bitmap, true);
      ADD_FAILURE() << "accepted as " << bitmap.Width() << " x " << bitmap.Height();
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace duovex::test
