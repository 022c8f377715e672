// Damaged, forged and misnamed files of the extra formats: each raises a FormatError naming
// the file, with no crash, hang or huge allocation (this test also runs under the sanitizers),
// and a run that meets one goes on with the next file.

#include <gtest/gtest.h>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/image_loader.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

std::string Half(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

struct HostileCase {
  std::string name;  // the file name; its extension chooses the decoder
  std::string bytes;
};

std::vector<HostileCase> HostileCases() {
  const Bitmap picture = FlatPicture(40, 30, 0x336699);
  const std::string png = PngOf(picture);
  const std::string webp = WebpOf(picture);
  const std::string tiff = TiffOf(picture);
  const std::string jxl = JxlOf(picture);
  const std::string heic = HeifOf(picture, false);
  const std::string avif = HeifOf(picture, true);
  const std::string jpeg = EncodeJpeg(picture);
  std::vector<HostileCase> cases = {
      {"zero-byte.png", ""},
      {"signature-only.png", png.substr(0, 8)},
      {"truncated.png", Half(png)},
      {"jpeg-named.png", jpeg},
      {"side-too-large.png",
       MakePng(
           {.width = 70000, .height = 1, .colour = kPngGrey, .samples = std::string(70000, 'a')})},
      {"too-many-pixels.png", MakePng({.width = 20000, .height = 20001, .colour = kPngGrey})},
      {"zero-byte.webp", ""},
      {"truncated.webp", Half(webp)},
      {"png-named.webp", png},
      {"zero-byte.tif", ""},
      {"truncated.tiff", Half(tiff)},
      {"header-only.tif", tiff.substr(0, 8)},
      {"jpeg-named.tif", jpeg},
      {"grey16-truncated.tif", MakeTiff({.width = 40,
                                         .height = 30,
                                         .samples_per_pixel = 1,
                                         .bits = 16,
                                         .photometric = 1,
                                         .pixels = std::string(40 * 30 * 2, 'a')})
                                   .substr(0, 1200)},
      {"side-too-large.tiff",
       MakeTiff({.width = 70000, .height = 1, .pixels = std::string(70000 * 3, 'a')})},
      {"zero-byte.heic", ""},
      {"jpeg-named.heic", jpeg},
      {"png-named.avif", png},
      {"zero-byte.jxl", ""},
      {"truncated.jxl", Half(jxl)},
      {"png-named.jxl", png},
  };
  // Present when libheif can encode the coding (it always can decode what it encodes).
  if (!heic.empty()) cases.push_back({"truncated.heic", Half(heic)});
  if (!avif.empty()) cases.push_back({"truncated.avif", Half(avif)});
  return cases;
}

TEST(ExtraFormatHostileInput, EveryDamagedOrMisnamedFileRaisesAFormatErrorNamingIt) {
  TempFolder folder;
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, c.bytes);
    Bitmap bitmap;
    try {
      LoadImageAsBitmap(path, bitmap, true);
      ADD_FAILURE() << "no exception; decoded " << bitmap.Width() << " x " << bitmap.Height();
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

using Decoder = void (*)(std::span<const std::uint8_t>, const std::string&, Bitmap&,
                         const ImageLimits&);

// Every decoder compares the declared size with the limits before it asks for the pixels'
// memory, so a forged header meets the limit, not the allocator.
TEST(ExtraFormatHostileInput, DeclaredSizeAboveTheLimitsIsRefusedByEveryDecoder) {
  const Bitmap picture = FlatPicture(64, 48, 0x336699);
  struct Case {
    const char* format;
    std::string file;
    Decoder decode;
  };
  std::vector<Case> cases = {
      {.format = "PNG", .file = PngOf(picture), .decode = DecodePng},
      {.format = "WebP", .file = WebpOf(picture), .decode = DecodeWebp},
      {.format = "TIFF", .file = TiffOf(picture), .decode = DecodeTiff},
      {.format = "JPEG XL", .file = JxlOf(picture), .decode = DecodeJxl},
  };
  if (std::string heic = HeifOf(picture, false); !heic.empty()) {
    cases.push_back({.format = "HEIC", .file = std::move(heic), .decode = DecodeHeif});
  }
  for (const ImageLimits limits : {ImageLimits{.max_side = 63}, ImageLimits{.max_pixels = 3071}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.format);
      Bitmap bitmap;
      try {
        c.decode(AsBytes(c.file), "forged." + std::string(c.format), bitmap, limits);
        ADD_FAILURE() << "no exception";
      } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("forged."), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
      }
      EXPECT_TRUE(bitmap.Empty());
    }
  }
}

}  // namespace
}  // namespace duovex::test
