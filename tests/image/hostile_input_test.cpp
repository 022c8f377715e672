// Damaged and forged files, one table: each must raise a FormatError naming the file, with no
// crash, hang or huge allocation (this test also runs under the sanitizers).

#include <gtest/gtest.h>

#include "core/error.h"
#include "image/image_loader.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// Only indexes 0 and 1 are valid here, so the 5 and 7 used in the cases below lie past the end.
const std::vector<std::array<std::uint8_t, 3>> kPalette = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}};

// Overwrites four bytes in little-endian order, as BMP and ICO store their fields. The string is
// taken by value, so one base file can serve several cases. All four bytes must lie inside it, or
// replace would lengthen the file.
std::string Patch32(std::string bytes, std::size_t at, std::uint32_t value) {
  std::string field;
  for (int i = 0; i < 4; ++i) field += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes.replace(at, 4, field);
}
// The default order suits ICO and GIF fields; JPEG stores its sizes with the high byte first. Bits
// of value above the low 16 are dropped.
std::string Patch16(std::string bytes, std::size_t at, unsigned value, bool big_endian = false) {
  const char low = static_cast<char>(value & 0xFF);
  const char high = static_cast<char>(value >> 8 & 0xFF);
  return bytes.replace(at, 2, big_endian ? std::string{high, low} : std::string{low, high});
}

// A negative height marks a top-down BMP, so the row count uses the absolute value while the
// header keeps the sign. Width 0 gives empty rows.
std::string Bmp24(int width, int height) {
  std::vector<std::string> rows(static_cast<std::size_t>(std::abs(height)),
                                std::string(static_cast<std::size_t>(width) * 3, '\x40'));
  return MakeBmp({.width = width, .height = height, .bits = 24, .pixels = PackRows(rows)});
}

// Compression 1 is RLE8, made of byte pairs: a count and an index, or 0 and a code, where 0 ends
// the row, 1 ends the bitmap, 2 moves and 3 or more announces that many literal indexes. So 05 01
// 00 01 draws five pixels of index 1 and ends, one too many for a row of four. Callers pass an
// explicit length because the streams contain zero bytes, which would end a plain literal.
std::string Rle8(int width, int height, const std::string& data) {
  return MakeBmp({.width = width,
                  .height = height,
                  .bits = 8,
                  .compression = 1,
                  .palette = kPalette,
                  .pixels = data});
}

// An icon's DIB header declares twice the picture height, to count colour rows and mask rows, so
// height 2 stands for a 1 x 1 icon. Depths up to 8 bits bring the two-entry palette, and bits / 8
// gives the bytes of the single pixel, with 1 as the least.
std::string IconDib(int bits, std::uint32_t compression, bool with_mask) {
  return DibHeaderBytes({.width = 1,
                         .height = 2,
                         .bits = bits,
                         .compression = compression,
                         .colours_used = bits <= 8 ? 2u : 0u,
                         .palette = bits <= 8 ? kPalette : decltype(kPalette){}}) +
         PackRows({std::string(bits / 8 ? bits / 8 : 1, '\0')}) +
         (with_mask ? PackRows({"\0"}) : "");
}

// Every pixel uses index 3, so the map must have four entries when the file is encoded.
std::string Gif(int width, int height, std::vector<std::array<std::uint8_t, 3>> map) {
  return EncodeGif({.screen_width = width,
                    .screen_height = height,
                    .global_map = std::move(map),
                    .frames = {{.width = width,
                                .height = height,
                                .indexes = std::vector<std::uint8_t>(
                                    static_cast<std::size_t>(width) * height, 3)}}});
}

// A GIF whose frame uses index 3 while its colour map, shrunk after encoding, has two entries.
std::string GifWithIndexPastMap() {
  std::string bytes = Gif(4, 4, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
  // Byte 10 holds the screen's flags, after the 6-byte signature and two 2-byte sizes. Its low
  // three bits n mean 2^(n + 1) entries, so four entries are stored as 1 and two as 0.
  bytes[10] = static_cast<char>((bytes[10] & ~0x07) | 0x00);  // global map: 2 entries
  // The map starts at 13 and its two remaining entries take 6 bytes. The other 6 must go, or they
  // would be read as the start of the next block.
  bytes.erase(13 + 6, 6);
  return bytes;
}

// giflib will not write a frame without any colour map, so the global one is removed after.
std::string GifWithoutColourMap() {
  std::string bytes = Gif(4, 4, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
  // The top bit says that a global map follows. Once it is cleared the 12 map bytes must go too,
  // so that the image descriptor comes directly after the screen.
  bytes[10] = static_cast<char>(bytes[10] & 0x7F);
  bytes.erase(13, 12);
  return bytes;
}

// The frame's image descriptor follows the header, the screen and its 4-entry map.
std::string GifWithFrameSize(unsigned width, unsigned height) {
  std::string bytes = Gif(4, 4, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
  const std::size_t descriptor = 13 + 12;
  // The descriptor is a separator byte, left and top at 1 and 3, then width at 5 and height at 7.
  // The compressed data still holds only 4 x 4 pixels.
  return Patch16(Patch16(bytes, descriptor + 5, width), descriptor + 7, height);
}

std::string Jpeg() { return EncodeJpeg(FlatPicture(16, 16, 0x336699)); }

std::string JpegWithSize(unsigned width, unsigned height) {
  std::string bytes = Jpeg();
  // FF C0 opens a baseline frame header: marker, 2-byte length, 1-byte precision, then height at 5
  // and width at 7. The encoder must write a baseline file for this marker to be there.
  const std::size_t sof = bytes.find("\xFF\xC0");
  return Patch16(Patch16(bytes, sof + 5, height, true), sof + 7, width, true);
}

// A PNG whose header declares `side` x `side` pixels (the header's checksum no longer matches).
std::string PngDeclaring(std::uint32_t side) {
  std::string bytes = EncodePng(1, 1, {0, 0, 0, 255});
  // The 8-byte signature and the first chunk's length and type put width at 16 and height at 20,
  // both with the high byte first.
  for (std::size_t at : {16u, 20u}) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(side >> (24 - 8 * i) & 0xFF);
  }
  return bytes;
}

struct HostileCase {
  std::string name;  // the file name; its extension chooses the decoder
  std::string bytes;
};

std::vector<HostileCase> HostileCases() {
  const std::string bmp = Bmp24(4, 4);
  const std::string jpeg = Jpeg();
  const std::string png = EncodePng(2, 2, std::vector<std::uint8_t>(16, 0x80));
  // Several numbers sit at an edge. 65536 is one above the largest allowed side; 20000 x 20001
  // keeps each side within it but declares 400,020,000 pixels; height 0x80000000 is the one int
  // whose negation overflows. The offset 14 + 40 + 1024 leaves room for 256 palette entries of 4
  // bytes after both headers, though only two are supplied. An icon directory takes 6 bytes, and
  // its first entry holds the data size at 8 and the data offset at 12.
  return {
      // BMP
      {"zero-byte.bmp", ""},
      {"magic-only.bmp", "BM"},
      {"header-cut.bmp", bmp.substr(0, 30)},
      {"unknown-header-size.bmp", Patch32(bmp, 14, 41)},
      {"zero-width.bmp", Bmp24(0, 4)},
      {"side-too-large.bmp", Patch32(Bmp24(1, 1), 18, 65536)},
      {"too-many-pixels.bmp", Patch32(Patch32(Bmp24(1, 1), 18, 20000), 22, 20001)},
      {"height-int-min.bmp", Patch32(Bmp24(1, 1), 22, 0x80000000u)},
      {"pixels-cut.bmp", bmp.substr(0, bmp.size() - 10)},
      {"pixel-offset-past-end.bmp", Patch32(bmp, 10, 0xFFFFFF00u)},
      {"pixel-offset-inside-header.bmp", Patch32(MakeBmp({.width = 1,
                                                          .height = 1,
                                                          .bits = 8,
                                                          .palette = kPalette,
                                                          .pixels = PackRows({"\0"})}),
                                                 10, 20)},
      {"palette-past-end.bmp", Patch32(MakeBmp({.width = 1,
                                                .height = 1,
                                                .bits = 8,
                                                .palette = kPalette,
                                                .pixels = PackRows({"\0"})}),
                                       10, 14 + 40 + 1024)},
      {"palette-index-past-palette.bmp", MakeBmp({.width = 2,
                                                  .height = 1,
                                                  .bits = 8,
                                                  .colours_used = 2,
                                                  .palette = kPalette,
                                                  .pixels = PackRows({"\x01\x05"})})},
      {"rle-index-past-palette.bmp", Rle8(2, 1, std::string("\x02\x07\0\x01", 4))},
      {"unsupported-depth.bmp",
       MakeBmp({.width = 1, .height = 1, .bits = 7, .pixels = PackRows({"\0"})})},
      {"rle8-with-24-bits.bmp",
       MakeBmp({.width = 1, .height = 1, .bits = 24, .compression = 1, .pixels = "\0\1"})},
      {"bitfields-not-contiguous.bmp", MakeBmp({.width = 1,
                                                .height = 1,
                                                .bits = 16,
                                                .compression = 3,
                                                .masks = {0xF00F, 0x00F0, 0x0F00},
                                                .pixels = PackRows({"\0\0"})})},
      {"rle8-run-past-row.bmp", Rle8(4, 2, std::string("\x05\x01\0\x01", 4))},
      {"rle8-literal-past-row.bmp", Rle8(2, 1, std::string("\0\x03\x01\x01\x01\0\0\x01", 8))},
      {"rle8-move-past-image.bmp", Rle8(4, 2, std::string("\0\x02\x00\x05\0\x01", 6))},
      {"rle8-move-past-row.bmp", Rle8(4, 2, std::string("\0\x02\x05\x00\0\x01", 6))},
      {"rle8-past-last-row.bmp", Rle8(2, 1, std::string("\0\0\x01\x01\0\x01", 6))},
      {"rle8-cut.bmp", Rle8(4, 4, std::string("\x04\x01\0\0", 4))},
      {"rle8-literal-cut.bmp", Rle8(20, 1, std::string("\0\x0A\x01\x01\x01", 5))},
      {"rle8-top-down.bmp", Rle8(2, -1, std::string("\x02\x01\0\x01", 4))},
      {"rle4-run-past-row.bmp", MakeBmp({.width = 3,
                                         .height = 1,
                                         .bits = 4,
                                         .compression = 2,
                                         .palette = kPalette,
                                         .pixels = std::string("\x04\x01\0\x01", 4)})},
      // ICO
      {"zero-byte.ico", ""},
      {"not-an-icon.ico", Patch16(MakeIco({{IconDib(24, 0, true), 24}}), 2, 3)},
      {"no-images.ico", MakeIco({})},
      {"directory-cut.ico", Patch16(MakeIco({}), 4, 1)},
      {"entry-past-end.ico", Patch32(MakeIco({{IconDib(24, 0, true), 24}}), 6 + 12, 0xFFFFFFF0u)},
      {"entry-size-past-end.ico",
       Patch32(MakeIco({{IconDib(24, 0, true), 24}}), 6 + 8, 0x7FFFFFFFu)},
      {"mask-missing.ico", MakeIco({{IconDib(24, 0, false), 24}})},
      {"compressed-dib.ico", MakeIco({{IconDib(8, 1, true), 8}})},
      {"png-cut.ico", MakeIco({{png.substr(0, png.size() / 2), 32}})},
      {"png-header-cut.ico", MakeIco({{png.substr(0, 12), 32}})},
      // The largest entry is chosen; its area, 2^64 - 2^33 + 1, must not wrap to a negative
      // number that lets the small valid image win.
      {"png-sides-4294967295.ico",
       MakeIco({{IconDib(24, 0, true), 24}, {PngDeclaring(0xFFFFFFFFu), 32}})},
      // GIF
      {"zero-byte.gif", ""},
      {"signature-only.gif", "GIF89a"},
      {"no-frames.gif",
       EncodeGif({.screen_width = 4, .screen_height = 4, .global_map = {{0, 0, 0}, {1, 1, 1}}})},
      {"no-colour-map.gif", GifWithoutColourMap()},
      {"index-past-map.gif", GifWithIndexPastMap()},
      {"frame-cut.gif", Gif(40, 40, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}).substr(0, 40)},
      {"frame-too-large.gif", GifWithFrameSize(65535, 65535)},
      {"frame-larger-than-its-data.gif", GifWithFrameSize(8000, 8000)},
      {"frame-zero-width.gif", GifWithFrameSize(0, 4)},
      // JPEG
      {"zero-byte.jpg", ""},
      {"soi-only.jpg", "\xFF\xD8"},
      {"garbage.jpeg", "this is no picture"},
      {"header-cut.jpg", jpeg.substr(0, 60)},
      {"too-large.jpg", JpegWithSize(65500, 65500)},
      {"zero-width.jpg", JpegWithSize(0, 16)},
      // A few hundred bytes cannot hold the blocks of 390 megapixels; decoding it would cost
      // more than a gigabyte and give flat grey.
      {"forged-65000x6000.jpg", JpegWithSize(65000, 6000)},
  };
}

// The cases go through real files because the loader works from a path, which the message must
// then contain. An exception of another type is not caught here: it leaves the loop and fails the
// test, so later cases do not run.
TEST(HostileInputTest, EveryDamagedOrForgedFileRaisesAFormatError) {
  TempFolder folder;
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, c.bytes);
    Bitmap bitmap;
    try {
      LoadImageAsBitmap(path, bitmap);
      ADD_FAILURE() << "no exception; decoded " << bitmap.Width() << " x " << bitmap.Height();
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

// The counterpart of side-too-large.bmp: a limit checked with >= would refuse this file too. Its
// single row is complete, with 65535 * 3 bytes of colour, and an exception from the loader fails
// the test.
TEST(HostileInputTest, SizeLimitsAreInclusive) {
  // 65,535 wide is allowed; the refusal above is about the limit, not the encoding.
  TempFolder folder;
  Bitmap bitmap;
  LoadImageAsBitmap(folder.Write("wide.bmp", Bmp24(65535, 1)), bitmap);
  EXPECT_EQ(bitmap.Width(), 65535);
}

}  // namespace
}  // namespace duovex::test
