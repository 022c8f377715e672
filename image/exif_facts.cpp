/*
 * Collects the capture time, camera make and model, and presence of GPS data from a JPEG's EXIF
 * block. ReadExifFacts turns away other kinds of file, then passes at most the first kHeadBytes to
 * ExifFactsOf, which looks up the tags through libexif. A missing block or tag leaves its facts at
 * empty, zero or false rather than raising an error.
 */
#include "image/exif_facts.h"

#include <array>
#include <memory>
#include <vector>

#include "core/regular_file.h"
#include "image/exif_block.h"
#include "image/image_kind.h"

namespace duovex {
namespace {

constexpr std::size_t kHeadBytes = 128 * 1024;

// The ASCII value of a tag in any IFD, or empty.
std::string AsciiOf(ExifData* exif, ExifTag tag) {
  ExifEntry* entry = exif_data_get_entry(exif, tag);
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr) return {};
  // Built from the stored size, since the value need not end in a NUL; a value of only padding
  // becomes empty and so counts as absent.
  std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
  return text;
}

// Days from 1970-01-01, negative before it. Years are counted from March, so a leap day falls
// last: 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 -
// 719468 = 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

// Reads the clock time as it stands, with no time zone applied; malformed text gives 0.
std::int64_t ExifTimeSeconds(const std::string& text) {
  // YYYY:MM:DD HH:MM:SS
  if (text.size() < 19) return 0;
  std::array<int, 6> parts{};
  constexpr std::array<std::size_t, 6> kAt{0, 5, 8, 11, 14, 17};
  constexpr std::array<std::size_t, 6> kWidth{4, 2, 2, 2, 2, 2};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    int value = 0;
    for (std::size_t k = 0; k < kWidth[i]; ++k) {
      const char c = text[kAt[i] + k];
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    parts[i] = value;
  }
  if (text[4] != ':' || text[7] != ':' || text[13] != ':' || text[16] != ':') return 0;
  // Second 60 admits a leap second, which counts as the next minute's first.
  if (parts[0] < 1 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 ||
      parts[3] > 23 || parts[4] > 59 || parts[5] > 60) {
    return 0;
  }
  const std::int64_t days =
      DaysFromCivil(parts[0], static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2]));
  const std::int64_t seconds = days * 86400 + parts[3] * 3600 + parts[4] * 60 + parts[5];
  // Times before 1970 stay negative, so callers must test against 0, not for a positive value.
  return seconds == 0 ? 1 : seconds;  // 0 is kept for "unknown"
}

ExifFacts ExifFactsOf(const std::uint8_t* data, std::size_t size) {
  ExifFacts facts;
  const ExifBlock exif = ReadExifBlock(data, size);
  if (!exif) return facts;
  facts.capture_time = ExifTimeSeconds(AsciiOf(exif.get(), EXIF_TAG_DATE_TIME_ORIGINAL));
  facts.has_capture_date = facts.capture_time != 0;
  facts.make = AsciiOf(exif.get(), EXIF_TAG_MAKE);
  facts.model = AsciiOf(exif.get(), EXIF_TAG_MODEL);
  facts.has_camera = !facts.make.empty() || !facts.model.empty();
  // GPS tags share numbers with other IFDs' tags: look in the GPS IFD only.
  ExifContent* gps = exif->ifd[EXIF_IFD_GPS];
  facts.has_gps =
      gps != nullptr &&
      exif_content_get_entry(gps, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE)) != nullptr;
  return facts;
}

ExifFacts ReadExifFacts(const std::string& path) {
  if (ImageKindOf(path) != ImageKind::kJpeg) return {};
  const std::vector<std::uint8_t> head = ReadHeadOrNothing(path, kHeadBytes);
  return ExifFactsOf(head.data(), head.size());
}

}  // namespace duovex
