// What the keeper rules read from a file: the JPEG quality estimated from the luminance table
// (the encoder's setting back, nothing for damaged or foreign bytes) and the EXIF facts
// (capture date, camera, GPS).

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/exif_facts.h"
#include "image/jpeg_quality.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace duovex {
namespace {

// JpegQualityOf and ExifFactsOf are given unsigned bytes with a length, while the encoder fixture
// returns a string; this copies one into the other unchanged, zero bytes included.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The factors keep each channel within a byte without wrapping: at most 63 * 4 = 252, 47 * 5 = 235
// and (63 + 47) * 2 = 220.
Bitmap Gradient() {
  Bitmap picture(64, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* pixel = picture.Pixel(x, y);
      pixel[0] = static_cast<std::uint8_t>(x * 4);
      pixel[1] = static_cast<std::uint8_t>(y * 5);
      pixel[2] = static_cast<std::uint8_t>((x + y) * 2);
    }
  }
  return picture;
}

// The estimate must hit the setting exactly; a value one off fails.
TEST(JpegQuality, GivesBackTheEncodersQuality) {
  const Bitmap picture = Gradient();
  for (int quality : {10, 25, 50, 70, 85, 90, 95, 98, 100}) {
    const std::vector<std::uint8_t> jpeg = Bytes(test::EncodeJpeg(picture, {.quality = quality}));
    EXPECT_EQ(JpegQualityOf(jpeg.data(), jpeg.size()), quality) << quality;
  }
}

TEST(JpegQuality, DamagedOrForeignBytesGiveNothing) {
  const std::vector<std::uint8_t> good = Bytes(test::EncodeJpeg(Gradient(), {.quality = 80}));
  // Finds the first FF DB pair, the marker that opens a quantisation table segment. A JPEG starts
  // with FF D8, so offset 0 can stand for "not found". The damaged copies below are all made
  // relative to this offset.
  std::size_t dqt = 0;
  for (std::size_t i = 0; i + 1 < good.size(); ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xDB) {
      dqt = i;
      break;
    }
  }
  ASSERT_GT(dqt, 0u);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Marker, length and the precision byte take 5 bytes, so 30 bytes leave 25 of the 64 table
  // values.
  std::vector<std::uint8_t> cut_in_table(good.begin(), good.begin() + dqt + 30);
  std::vector<std::uint8_t> long_segment = good;
  long_segment[dqt + 2] = 0xFF;  // the table's length beyond the bytes
  // With its high byte at FF the stated length is at least 65280, while only 200 bytes remain from
  // the marker on.
  long_segment.resize(dqt + 200);
  std::vector<std::uint8_t> bad_precision = good;
  // The high four bits of this byte are the precision, where 0 means 8-bit and 1 means 16-bit
  // values; the low four are the table number. 0x70 therefore states precision 7 for table 0.
  bad_precision[dqt + 4] = 0x70;
  // A segment length counts its own two bytes, so 2 is the smallest valid one. Taken at its word,
  // 0 would not carry a reader past the length field.
  std::vector<std::uint8_t> zero_length = good;
  zero_length[dqt + 2] = 0;
  zero_length[dqt + 3] = 0;
  const Case cases[] = {
      {.name = "empty", .bytes = {}},
      {.name = "no start marker", .bytes = {0x89, 'P', 'N', 'G', 0, 0, 0, 0}},
      {.name = "start marker only", .bytes = {0xFF, 0xD8}},
      {.name = "cut inside the table", .bytes = cut_in_table},
      {.name = "length beyond the file", .bytes = long_segment},
      {.name = "precision beyond 16 bits", .bytes = bad_precision},
      {.name = "length below its own bytes", .bytes = zero_length},
      {.name = "scan before any table", .bytes = {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpegQualityOf(c.bytes.data(), c.bytes.size()), -1) << c.name;
  }
}

// A null text leaves its tag out of the block altogether, which differs from a tag with an empty
// text.
struct ExifSpec {
  const char* date = nullptr;
  const char* make = nullptr;
  bool gps = false;
};

void PutAscii(ExifData* exif, ExifIfd ifd, ExifTag tag, const char* text) {
  ExifEntry* entry = exif_entry_new();
  // EXIF counts the closing zero as part of an ASCII value, so components and size both include
  // it.
  const std::size_t size = std::strlen(text) + 1;
  entry->tag = tag;
  entry->format = EXIF_FORMAT_ASCII;
  entry->components = size;
  entry->size = static_cast<unsigned>(size);
  // Allocated with malloc because the entry owns its data, and libexif's default allocator
  // releases it with free.
  entry->data = static_cast<unsigned char*>(std::malloc(size));
  std::memcpy(entry->data, text, size);
  exif_content_add_entry(exif->ifd[ifd], entry);
  // The directory took its own reference when the entry was added, so this drops only ours; the
  // entry lives until the ExifData is released.
  exif_entry_unref(entry);
}

// A JPEG head with an EXIF block made by libexif.
std::vector<std::uint8_t> JpegWithExif(const ExifSpec& spec) {
  ExifData* exif = exif_data_new();
  // Little-endian inside the EXIF block only; the JPEG segment length written further down is
  // big-endian regardless.
  exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
  if (spec.date != nullptr) {
    PutAscii(exif, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, spec.date);
  }
  if (spec.make != nullptr) PutAscii(exif, EXIF_IFD_0, EXIF_TAG_MAKE, spec.make);
  if (spec.gps) {
    ExifEntry* entry = exif_entry_new();
    // libexif defines the GPS tags as plain numbers, since they overlap other tags, hence the
    // cast.
    entry->tag = static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE);
    entry->format = EXIF_FORMAT_RATIONAL;
    entry->components = 3;
    // Degrees, minutes and seconds are three rationals of 8 bytes each. They stay zero, so has_gps
    // has to follow from the tag being there and not from its value.
    entry->size = 24;
    entry->data = static_cast<unsigned char*>(std::calloc(24, 1));
    exif_content_add_entry(exif->ifd[EXIF_IFD_GPS], entry);
    exif_entry_unref(entry);
  }
  unsigned char* block = nullptr;
  unsigned int size = 0;
  // The saved block is a separate allocation, so exif can go at once, while the block is freed by
  // hand after copying.
  exif_data_save_data(exif, &block, &size);
  exif_data_unref(exif);
  std::vector<std::uint8_t> out;
  for (std::uint8_t byte : {0xFF, 0xD8, 0xFF, 0xE1}) out.push_back(byte);
  // The length is big-endian and counts its own two bytes but not the marker: a block of 300 bytes
  // gives 302, written as 01 2E.
  out.push_back(static_cast<std::uint8_t>((size + 2) >> 8));
  out.push_back(static_cast<std::uint8_t>(size + 2));
  out.insert(out.end(), block, block + size);
  std::free(block);
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

TEST(ExifFacts, CaptureDateCameraAndGps) {
  struct Case {
    const char* name;
    ExifSpec spec;
    bool date;
    bool camera;
    bool gps;
    // Seconds since 1970 with the camera's clock read as UTC: 2021-03-04 is day 18690, and 18690 *
    // 86400 + 18367 = 1614834367. The time zone of the machine must not shift it.
    std::int64_t seconds;
  };
  const Case cases[] = {
      {.name = "all three",
       .spec = {.date = "2021:03:04 05:06:07", .make = "Maker", .gps = true},
       .date = true,
       .camera = true,
       .gps = true,
       .seconds = 1614834367},
      {.name = "camera only",
       .spec = {.make = "Maker"},
       .date = false,
       .camera = true,
       .gps = false,
       .seconds = 0},
      {.name = "a date of another shape is none",
       .spec = {.date = "2021-03-04 05:06:07"},
       .date = false,
       .camera = false,
       .gps = false,
       .seconds = 0},
      {.name = "a month 13 is none",
       .spec = {.date = "2021:13:04 05:06:07"},
       .date = false,
       .camera = false,
       .gps = false,
       .seconds = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> jpeg = JpegWithExif(c.spec);
    const ExifFacts facts = ExifFactsOf(jpeg.data(), jpeg.size());
    EXPECT_EQ(facts.has_capture_date, c.date);
    EXPECT_EQ(facts.has_camera, c.camera);
    EXPECT_EQ(facts.has_gps, c.gps);
    EXPECT_EQ(facts.capture_time, c.seconds);
  }
  const std::vector<std::uint8_t> jpeg = JpegWithExif({.date = "2021:03:04 05:06:07"});
  // Tries lengths from 0 upwards in steps of 7, so the cut falls in the markers, the directories
  // and the values.
  for (std::size_t cut = 0; cut < jpeg.size(); cut += 7) {
    const ExifFacts facts = ExifFactsOf(jpeg.data(), cut);  // never more than is there
    // A cut file may lose its date, but a date that is reported must be the whole right one, not
    // one read from half the digits.
    EXPECT_TRUE(!facts.has_capture_date || facts.capture_time == 1614834367);
  }
}

}  // namespace
}  // namespace duovex
