// The EXIF orientation read from the head of a JPEG file: the value of a well-formed block in
// either byte order, 1 for everything else (no block, another tag, a value outside 1..8, a
// block cut short, a file that is no JPEG or cannot be read).

#include "image/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

struct ExifSpec {
  bool big_endian = false;
  std::uint16_t tag = 0x0112;
  std::uint16_t value = 6;
};

// A JPEG start, an APP1 segment with one IFD of one SHORT entry, and the end marker.
std::vector<std::uint8_t> JpegWithExif(const ExifSpec& spec) {
  std::vector<std::uint8_t> tiff;
  const auto u16 = [&](std::uint16_t v) {
    if (spec.big_endian) {
      tiff.push_back(static_cast<std::uint8_t>(v >> 8));
      tiff.push_back(static_cast<std::uint8_t>(v));
    } else {
      tiff.push_back(static_cast<std::uint8_t>(v));
      tiff.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  const auto u32 = [&](std::uint32_t v) {
    if (spec.big_endian) {
      u16(static_cast<std::uint16_t>(v >> 16));
      u16(static_cast<std::uint16_t>(v));
    } else {
      u16(static_cast<std::uint16_t>(v));
      u16(static_cast<std::uint16_t>(v >> 16));
    }
  };
  tiff.push_back(spec.big_endian ? 'M' : 'I');
  tiff.push_back(spec.big_endian ? 'M' : 'I');
  u16(42);
  u32(8);  // first IFD
  u16(1);  // one entry
  u16(spec.tag);
  u16(3);  // SHORT
  u32(1);
  u16(spec.value);
  u16(0);  // padding of the value field
  u32(0);  // no next IFD
  std::vector<std::uint8_t> file = {0xFF, 0xD8, 0xFF, 0xE1};
  const std::size_t length = 2 + 6 + tiff.size();
  file.push_back(static_cast<std::uint8_t>(length >> 8));
  file.push_back(static_cast<std::uint8_t>(length));
  for (const char c : {'E', 'x', 'i', 'f', '\0', '\0'})
    file.push_back(static_cast<std::uint8_t>(c));
  file.insert(file.end(), tiff.begin(), tiff.end());
  file.push_back(0xFF);
  file.push_back(0xD9);
  return file;
}

TEST(ExifOrientationTest, ReadsTheValueOrSaysUpright) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int expected;
  };
  std::vector<std::uint8_t> cut = JpegWithExif({});
  cut.resize(cut.size() - 14);
  const Case cases[] = {
      {.name = "little-endian 6", .bytes = JpegWithExif({}), .expected = 6},
      {.name = "big-endian 8",
       .bytes = JpegWithExif({.big_endian = true, .value = 8}),
       .expected = 8},
      {.name = "mirror", .bytes = JpegWithExif({.value = 2}), .expected = 2},
      {.name = "value 0", .bytes = JpegWithExif({.value = 0}), .expected = 1},
      {.name = "value 9", .bytes = JpegWithExif({.value = 9}), .expected = 1},
      {.name = "another tag", .bytes = JpegWithExif({.tag = 0x0110}), .expected = 1},
      {.name = "cut short", .bytes = cut, .expected = 1},
      {.name = "no EXIF", .bytes = {0xFF, 0xD8, 0xFF, 0xD9}, .expected = 1},
      {.name = "empty", .bytes = {}, .expected = 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExifOrientationOf(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
  }
}

TEST(ExifOrientationTest, ReadsFilesByTheirExtensionAndNeverFails) {
  test::TempFolder folder;
  const std::vector<std::uint8_t> bytes = JpegWithExif({});
  const std::string content(bytes.begin(), bytes.end());
  folder.Write("turned.JPG", content);
  folder.Write("turned.bmp", content);  // not read: only JPEG files carry the block we read
  const std::vector<WorkingFile> files = {
      {.path = folder.path() + "turned.JPG", .slot = 0},
      {.path = folder.path() + "turned.bmp", .slot = 0},
      {.path = folder.path() + "missing.jpg", .slot = 0},
      {.path = folder.path(), .slot = 0},
  };
  EXPECT_EQ(ReadOrientations(files), (std::vector<std::uint8_t>{6, 1, 1, 1}));
}

}  // namespace
}  // namespace duovex
