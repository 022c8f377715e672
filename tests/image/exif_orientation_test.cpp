// The EXIF orientation read from the head of a JPEG file: the value of a well-formed block in
// either byte order, 1 for everything else (no block, another tag, a value outside 1..8, a
// block cut short, a file that is no JPEG or cannot be read).

#include "image/exif_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // On several threads each file keeps its place in the list.
  std::vector<WorkingFile> many;
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 700; ++i) {
    many.push_back(files[i % files.size()]);
    expected.push_back(i % files.size() == 0 ? 6 : 1);
  }
  EXPECT_EQ(ReadOrientations(many, 3), expected);
}

// A file is read in pieces until the loader has its block: a block after a long segment, one
// across the edge of a piece and one past the head that is read give what the whole head gives.
TEST(ExifOrientationTest, ReadsAFileAsTheWholeHeadWouldSay) {
  const auto after_segment = [](std::size_t length, std::uint16_t value) {
    // A JPEG start, an APP2 segment of `length` bytes (several may follow one another), then
    // the EXIF segment of JpegWithExif without its start marker.
    std::vector<std::uint8_t> bytes = {0xFF, 0xD8};
    for (std::size_t left = length; left > 0;) {
      const std::size_t part = std::min<std::size_t>(left, 60'000);
      bytes.insert(bytes.end(), {0xFF, 0xE2, static_cast<std::uint8_t>((part + 2) >> 8),
                                 static_cast<std::uint8_t>(part + 2)});
      bytes.insert(bytes.end(), part, 0x5A);
      left -= part;
    }
    const std::vector<std::uint8_t> exif = JpegWithExif({.value = value});
    bytes.insert(bytes.end(), exif.begin() + 2, exif.end());
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int expected;
  };
  const Case cases[] = {
      {.name = "first", .bytes = JpegWithExif({.value = 3}), .expected = 3},
      {.name = "after 20,000 bytes", .bytes = after_segment(20'000, 5), .expected = 5},
      {.name = "across a piece's edge", .bytes = after_segment(8'180, 7), .expected = 7},
      {.name = "past the head", .bytes = after_segment(140'000, 6), .expected = 1},
  };
  test::TempFolder folder;
  for (const Case& c : cases) {
    const std::string name = std::string(c.name) + ".jpg";
    folder.Write(name, std::string(c.bytes.begin(), c.bytes.end()));
    const std::size_t head = std::min<std::size_t>(c.bytes.size(), 128 * 1024);
    EXPECT_EQ(ExifOrientationOf(c.bytes.data(), head), c.expected) << c.name;
    EXPECT_EQ(ReadExifOrientation(folder.path() + name), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace duovex
