#pragma once
// What a listed pair is, most certain first: the same bytes, the same decoded picture, a copy
// the tolerant pass matched across a transformation, or a similar picture with the least
// `Difference` at which the similarity test lists it. Read from the working sets after the
// compare phase; a pure function of the pair's records, digests and the settings.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/compact_record.h"
#include "core/run_observer.h"
#include "core/settings.h"
#include "core/working_sets.h"

namespace duovex {

enum class VerdictKind : std::uint8_t {
  kIdenticalFile,    // same size and the same content digest
  kSamePicture,      // same dimensions and pixel digest, other bytes
  kTransformedCopy,  // found by the tolerant pass
  kSimilar,          // found by the similarity test
  // Equal file size and dimensions, but cells further apart than the limit: the pair is listed
  // (a results file made before the equal-size rule looked at the bytes) and may show two
  // different pictures.
  kSameSizeOnly,
  // A camera RAW and a JPEG or HEIC of the same name in the same folder, or of the same camera
  // and capture time (IsSameShot): one shot saved twice by the camera, which auto delete and "Keep
  // best" leave alone unless RawJpegDuplicates. Last in the numbering so the other kinds keep
  // theirs; told right after an identical file.
  kSameShot,
};
inline constexpr std::size_t kVerdictKinds = 6;

struct PairVerdict {
  VerdictKind kind = VerdictKind::kSimilar;
  // The least Difference at which the similarity test lists the pair; nothing when it never
  // does (proportions too far apart: only the tolerant pass finds such a pair).
  std::optional<std::int64_t> difference;
  std::int64_t limit = 0;      // the Difference setting
  std::uint8_t tolerance = 0;  // for a transformed copy: what the tolerant pass allowed
  bool operator==(const PairVerdict&) const = default;
};

// The least Difference at which IsSimilarPair accepts two records on their grids: the mean
// distance and the grid distance / 100 (rounded up) must both be within it, and the
// proportions close enough. With `same_bytes` (the files' bytes are known to be equal) the
// equal-size shortcut accepts them at their mean distance already. Nothing when neither way
// ever accepts them (at any Difference).
std::optional<std::int64_t> ListingDifference(const CompactRecord& a, const CompactRecord& b,
                                              bool same_bytes);

// Whether two paths are a camera RAW (image/image_kind.h, IsRawExtension) and a JPEG, HEIC or
// HEIF of the same stem (letter case ignored) in the same folder, in either order.
bool IsRawJpegPair(std::string_view a, std::string_view b);
// Whether `path` names a JPEG, HEIC or HEIF file, what a camera saves beside its RAW.
bool IsCameraPicture(std::string_view path);
// Whether `pair` of `files` is one shot: its files a RAW and its JPEG by name (IsRawJpegPair),
// or by the camera and capture time they state (PairEntry::camera_shot, MarkCameraShots). What
// the verdict, auto delete and "Keep best" ask.
bool IsSameShot(const std::vector<WorkingFile>& files, const PairEntry& pair);

// The verdict of `pair` of the sets (digests missing from the sets count as unknown).
PairVerdict VerdictOfPair(const WorkingSets& sets, const Settings& settings, const PairEntry& pair);
// The verdict of pair `row`; nothing for a row or a file outside the sets.
std::optional<PairVerdict> VerdictOfRow(const WorkingSets& sets, const Settings& settings, int row);

// "identical file", "same picture", "transformed copy", "similar", "same size only",
// "same shot (RAW + JPEG)".
std::string_view VerdictName(VerdictKind kind);
// The command line's names: "identical", "same-picture", "transformed", "similar",
// "same-size-only", "same-shot"; and back (nothing for another word).
std::string_view VerdictKey(VerdictKind kind);
std::optional<VerdictKind> VerdictOfKey(std::string_view key);

// The verdict in words: "identical file", "transformed copy: mirror, rotation",
// "similar: difference 4 of 13".
std::string VerdictText(const PairVerdict& verdict);
// Why the pair has its verdict, one sentence each: "same size and content", "difference 4 of
// 13: mean distance 4, grid distance 312", and so on.
std::vector<std::string> VerdictReasons(const WorkingSets& sets, const PairEntry& pair,
                                        const PairVerdict& verdict);

// How many listed pairs have each verdict, indexed by VerdictKind.
using VerdictCounts = std::array<std::int64_t, kVerdictKinds>;
VerdictCounts CountVerdicts(const WorkingSets& sets, const Settings& settings);

// "14,591 pairs: 3,102 identical files, 880 same pictures, 10,609 similar": the total, then
// every verdict that has pairs, most certain first ("1 pair: 1 identical file").
std::string VerdictCountsText(const VerdictCounts& counts);

// A choice of verdicts, indexed by VerdictKind; all of them unless told otherwise.
using VerdictChoice = std::array<bool, kVerdictKinds>;
inline constexpr VerdictChoice kEveryVerdict = {true, true, true, true, true, true};
// Keeps the pairs whose verdict is chosen, with their rows, in their order, so that what comes
// after (output, auto delete) sees only those; the selection goes to the first row. Returns how
// many pairs left the list. A pair whose verdict cannot be told (a file outside the sets)
// stays.
int KeepChosenVerdicts(RunObserver& observer, WorkingSets& sets, const Settings& settings,
                       const VerdictChoice& chosen);

}  // namespace duovex
