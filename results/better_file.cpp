/*
 * Puts into words why one file of a pair rates above the other, and turns ratings into text. A
 * rating is treated as a product of factors, so the logarithm of the ratio between two files
 * splits into a sum of parts, and the part that favours the best file most becomes the reason
 * given. BetterFileRuleOfRow checks a row's indexes and fingerprints, then hands both files to
 * BetterFileRule with the pair's first file as the best one. RatingText works on its own from a
 * single float.
 */
#include "results/better_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/path_parts.h"

namespace duovex {
namespace {

// A share of the rating's logarithm below this is rounding, not a reason.
constexpr long double kNegligible = 1e-9L;

enum class Part { kFormat, kResolution, kFileSize, kScanned };

struct Weighed {
  Part part;
  long double weight;  // ln(best's factor / other's factor); positive favours the best file
};

bool IsBmp(std::string_view path) { return AsciiUpper(ExtensionOf(path)) == ".BMP"; }

// Both sides are widened before the product, so large dimensions cannot overflow an integer.
long double Pixels(const CompactRecord& record) {
  return static_cast<long double>(record.Width) * static_cast<long double>(record.Height);
}

// Guards the logarithms in BetterFileRule, which have no finite value for a zero or negative size.
bool Ratable(const CompactRecord& record) {
  return record.Width > 0 && record.Height > 0 && record.FileSize > 0;
}

// Every digit of the whole number nearest to `value` (a float's range fits), grouped by
// thousands.
std::string Grouped(double value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.0f", std::fabs(value));
  std::string out = value < 0 ? "-" : "";
  for (int i = 0; i < length; ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 has seven,
    // so before i = 1 and i = 4, giving 1,234,567.
    if (i > 0 && (length - i) % 3 == 0) out += ',';
    out += text[i];
  }
  return out;
}

// A file size in the largest unit that keeps a whole number in front: "976.6 KB".
std::string SizeText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  const char* units[] = {"KB", "MB", "GB"};
  auto value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // GB is the last unit, so 2048 GB stays "2048.0 GB" instead of running past the array.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string PictureSize(const CompactRecord& record) {
  const long double pixels = Pixels(record);
  // 4000 x 3000 becomes "12.0 MP", while 300 x 200, only 60,000 pixels, is written as its sides
  // because one decimal of MP would say too little.
  if (pixels >= 100'000) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MP", static_cast<double>(pixels / 1'000'000));
    return text;
  }
  return std::to_string(record.Width) + " x " + std::to_string(record.Height);
}

std::string Against(const std::string& best, const std::string& other) {
  return best + " against " + other;
}

// Goes by the actual pixel counts and not by the setting, so the wording stays true when smaller
// pictures are preferred.
std::string PictureWord(const CompactRecord& best, const CompactRecord& other) {
  return Pixels(best) > Pixels(other) ? "larger picture" : "smaller picture";
}

std::string FileWord(const CompactRecord& best, const CompactRecord& other) {
  return best.FileSize > other.FileSize ? "larger file" : "smaller file";
}

}  // namespace

std::string BetterFileRule(const RatedFile& best, const RatedFile& other,
                           const Settings& settings) {
  const CompactRecord& a = best.record;
  const CompactRecord& b = other.record;
  // Tested before the best file, so two records without a valid size also end here.
  if (!Ratable(b)) return "the other file's record has no valid size, so it rates lowest";
  if (!Ratable(a)) return "equal ratings";

  const int effect = std::clamp(settings.ResolutionEffectOnRating, 0, 10);
  // The two exponents sum to 2 and neither reaches zero: effect 0 gives 0.5 and 1.5, effect 5
  // gives 1 and 1, effect 10 gives 1.5 and 0.5.
  const long double resolution_exponent = static_cast<long double>(effect) / 10 + 0.5L;
  const long double size_exponent = static_cast<long double>(10 - effect) / 10 + 0.5L;
  // A sign of -1 inverts the factor, so the smaller value earns the positive weight.
  const long double resolution_sign = settings.ResolutionIsGood ? 1 : -1;
  const long double size_sign = settings.FileSizeIsGood ? 1 : -1;
  // With effect 5 and both signs positive, four times the pixels weighs ln 4 = 1.386 and twice the
  // bytes ln 2 = 0.693, so resolution is named. The scanned part is worth only about 0.0001,
  // enough to decide near ties. The order matters: parts[1] and parts[2] are read by index below.
  const Weighed parts[] = {
      {Part::kFormat,
       std::log(IsBmp(best.path) ? 0.1L : 1.0L) - std::log(IsBmp(other.path) ? 0.1L : 1.0L)},
      {Part::kResolution,
       resolution_sign * resolution_exponent * (std::log(Pixels(a)) - std::log(Pixels(b)))},
      {Part::kFileSize, size_sign * size_exponent *
                            (std::log(static_cast<long double>(a.FileSize)) -
                             std::log(static_cast<long double>(b.FileSize)))},
      {Part::kScanned, std::log(1.0001L) * ((best.scanned ? 1 : 0) - (other.scanned ? 1 : 0))},
  };
  const Weighed* main = &parts[0];
  // The strict comparison leaves a tie with the earlier part.
  for (const Weighed& part : parts) {
    if (part.weight > main->weight) main = &part;
  }
  if (main->weight <= kNegligible) return "equal ratings";
  const long double resolution = parts[1].weight;
  const long double size = parts[2].weight;
  // The picture's size and the file's size pull opposite ways: the resolution effect setting
  // decided between them.
  const bool opposed = (resolution > kNegligible && size < -kNegligible) ||
                       (resolution < -kNegligible && size > kNegligible);
  const std::string effect_words = "resolution effect " + std::to_string(effect) + " favours the ";
  const std::string pictures = Against(PictureSize(a), PictureSize(b));
  const std::string files = Against(SizeText(a.FileSize), SizeText(b.FileSize));

  switch (main->part) {
    case Part::kResolution:
      // With effect 8, twice the pixels in half the bytes weighs 1.3 x 0.693 = 0.901 against -0.7
      // x 0.693 = -0.485, so the larger picture wins through the setting.
      if (opposed) return effect_words + PictureWord(a, b) + ": " + pictures;
      if (settings.ResolutionIsGood) return "larger picture: " + pictures;
      return "smaller picture preferred by your setting: " + pictures;
    case Part::kFileSize:
      if (opposed) return effect_words + FileWord(a, b) + ": " + files;
      if (std::fabs(resolution) <= kNegligible) {
        return settings.FileSizeIsGood ? "larger file at the same size"
                                       : "smaller file preferred by your setting";
      }
      if (settings.FileSizeIsGood) return "larger file: " + files;
      return "smaller file preferred by your setting: " + files;
    case Part::kFormat: return "the other file is a BMP, which rates a tenth";
    case Part::kScanned: return "from an already scanned folder";
  }
  return "equal ratings";
}

std::optional<std::string> BetterFileRuleOfRow(const WorkingSets& sets, const Settings& settings,
                                               int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= sets.pairs.size()) return std::nullopt;
  const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
  // Files and fingerprints are separate lists, so each index is checked against both, and the
  // fingerprint must be present before it is dereferenced below.
  for (const std::int32_t file : {pair.first, pair.second}) {
    if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size() ||
        static_cast<std::size_t>(file) >= sets.fingerprints.size() || !sets.fingerprints[file]) {
      return std::nullopt;
    }
  }
  const WorkingFile& first = sets.files[pair.first];
  const WorkingFile& second = sets.files[pair.second];
  return BetterFileRule({.path = first.path,
                         .record = *sets.fingerprints[pair.first],
                         .scanned = first.source == kTagScanned},
                        {.path = second.path,
                         .record = *sets.fingerprints[pair.second],
                         .scanned = second.source == kTagScanned},
                        settings);
}

std::string RatingText(float rating) {
  if (!std::isfinite(rating)) return rating > 0 ? "infinite" : "not a number";
  const double value = rating;
  if (std::fabs(value) >= 1000) return Grouped(value);
  if (value == 0) return "0";
  // Four significant digits in fixed notation, trailing zeros dropped.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // For 0.012346 the magnitude is -2, so five decimals give "0.01235"; 12.5 has magnitude 1 and
  // gets two, "12.50", trimmed to "12.5" below.
  const int decimals = std::clamp(3 - magnitude, 0, 60);
  char text[96];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    // Once its zeros are gone, "12.00" still ends in a point.
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

}  // namespace duovex
