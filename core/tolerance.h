#pragma once
// What tolerant matching had to allow for a pair to match: a set of flags kept with the pair
// and shown as words in the results.

#include <cstdint>
#include <string>

namespace duovex {

enum ToleranceFlag : std::uint8_t {
  kToleranceBorder = 1,        // a uniform border cut away on one side of the pair
  kToleranceBrightness = 2,    // the grids agree only with their means and contrast taken out
  kToleranceMirror = 4,        // one picture is the other's mirror image
  kToleranceRotation = 8,      // one picture is the other turned by a quarter or half turn
  kToleranceOrientation = 16,  // a stored EXIF orientation turned or flipped a picture first
  kToleranceCrop = 32,         // one picture is a part of the other, cut at most a tenth a side
};

inline constexpr ToleranceFlag kToleranceFlags[] = {kToleranceBorder,      kToleranceBrightness,
                                                    kToleranceMirror,      kToleranceRotation,
                                                    kToleranceOrientation, kToleranceCrop};

inline const char* ToleranceName(ToleranceFlag flag) {
  switch (flag) {
    case kToleranceBorder: return "border";
    case kToleranceBrightness: return "brightness";
    case kToleranceMirror: return "mirror";
    case kToleranceRotation: return "rotation";
    case kToleranceOrientation: return "orientation";
    case kToleranceCrop: return "crop";
  }
  return "";
}

// The names of the flags set, joined by ", "; empty for none.
inline std::string ToleranceText(std::uint8_t flags) {
  std::string text;
  for (const ToleranceFlag flag : kToleranceFlags) {
    if ((flags & flag) == 0) continue;
    if (!text.empty()) text += ", ";
    text += ToleranceName(flag);
  }
  return text;
}

}  // namespace duovex
