#include "results/camera_shots.h"

#include <ctime>
#include <optional>
#include <vector>

#include "core/error.h"
#include "core/remote_path.h"
#include "image/exif_facts.h"
#include "image/image_kind.h"
#include "image/raw_decoder.h"
#include "results/verdict.h"

namespace duovex {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters and digits only, in lower case: "Nikon Z 6_2" is "nikonz62".
std::string Folded(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out.push_back(Lower(c));
    }
  }
  return out;
}

// The first word of a maker's name, folded: "NIKON CORPORATION" and "Nikon" are both "nikon".
std::string MakerWord(std::string_view make) {
  const std::size_t start = make.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::size_t end = make.find(' ', start);
  return Folded(make.substr(start, end == std::string_view::npos ? end : end - start));
}

// LibRaw reads the RAW's clock as local time into seconds since 1970; the EXIF side reads the
// clock as UTC. Both are turned back into the clock, as UTC, so they compare in any time zone.
std::int64_t ClockOfLocalSeconds(std::int64_t seconds) {
  if (seconds <= 0) return 0;
  const auto time = static_cast<std::time_t>(seconds);
  std::tm clock{};
  if (localtime_r(&time, &clock) == nullptr) return 0;
  const std::time_t utc = timegm(&clock);
  return utc <= 0 ? 0 : static_cast<std::int64_t>(utc);
}

// What a file can be in a shot saved twice, told by its extension.
enum class ShotRole : std::uint8_t { kUnknown, kRaw, kCameraPicture, kNone };

ShotRole RoleOf(std::string_view path) {
  if (IsRawExtension(path)) return ShotRole::kRaw;
  return IsCameraPicture(path) ? ShotRole::kCameraPicture : ShotRole::kNone;
}

}  // namespace

ShotStamp ReadShotStamp(const std::string& path) {
  if (IsRemotePath(path)) return {};  // never read here: not known to be one shot
  if (IsRawExtension(path)) {
    try {
      const RawFacts facts = InspectRawFileCamera(path);
      return {.make = facts.make,
              .model = facts.model,
              .capture_time = ClockOfLocalSeconds(facts.capture_time)};
    } catch (const Error&) {
      return {};  // unreadable: not known to be one shot
    }
  }
  const ExifFacts facts = ReadExifFacts(path);
  return {.make = facts.make, .model = facts.model, .capture_time = facts.capture_time};
}

std::string NormalModel(std::string_view make, std::string_view model) {
  std::string folded = Folded(model);
  const std::string maker = MakerWord(make);
  if (!maker.empty() && folded.size() > maker.size() && folded.starts_with(maker)) {
    folded.erase(0, maker.size());
  }
  return folded;
}

bool SameShotStamp(const ShotStamp& a, const ShotStamp& b) {
  if (a.capture_time == 0 || a.capture_time != b.capture_time) return false;
  const std::string model = NormalModel(a.make, a.model);
  return !model.empty() && model == NormalModel(b.make, b.model) &&
         MakerWord(a.make) == MakerWord(b.make);
}

void MarkCameraShots(WorkingSets& sets) {
  // Each file's role told and its stamp read the first time a pair asks for them, so a list
  // without RAW files costs one look at each file's extension.
  std::vector<ShotRole> roles(sets.files.size(), ShotRole::kUnknown);
  std::vector<std::optional<ShotStamp>> stamps(sets.files.size());
  const auto role = [&](std::int32_t file) {
    ShotRole& slot = roles[static_cast<std::size_t>(file)];
    if (slot == ShotRole::kUnknown) slot = RoleOf(sets.files[static_cast<std::size_t>(file)].path);
    return slot;
  };
  const auto stamp = [&](std::int32_t file) -> const ShotStamp& {
    std::optional<ShotStamp>& slot = stamps[static_cast<std::size_t>(file)];
    if (!slot) slot = ReadShotStamp(sets.files[static_cast<std::size_t>(file)].path);
    return *slot;
  };
  for (PairEntry& pair : sets.pairs) {
    pair.camera_shot = 0;
    const WorkingFile* first = sets.FileAt(pair.first);
    const WorkingFile* second = sets.FileAt(pair.second);
    if (first == nullptr || second == nullptr) continue;
    const ShotRole a = role(pair.first);
    const ShotRole b = role(pair.second);
    const bool raw_and_picture = (a == ShotRole::kRaw && b == ShotRole::kCameraPicture) ||
                                 (a == ShotRole::kCameraPicture && b == ShotRole::kRaw);
    if (!raw_and_picture || IsRawJpegPair(first->path, second->path)) continue;
    pair.camera_shot = SameShotStamp(stamp(pair.first), stamp(pair.second)) ? 1 : 0;
  }
}

}  // namespace duovex
