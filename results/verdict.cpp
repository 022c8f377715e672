/*
 * Tells for a listed pair which of six kinds it is, and turns that answer into text, reasons and
 * counts. VerdictOfPair decides, from the two records, the digests, the paths and the marks on the
 * pair entry; VerdictOfRow puts bounds checks in front of it, and the counting and filtering over
 * the whole list go through VerdictOfRow. The enum value of a kind is the shared index into the
 * name, key, plural, count and choice arrays, so their order must agree. Apart from
 * KeepChosenVerdicts, which rewrites the pair list and its rows, the functions here only read the
 * sets.
 */
#include "results/verdict.h"

#include <algorithm>

#include "compare/similar_pair.h"
#include "core/tolerance.h"
#include "image/image_kind.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

// Indexed by VerdictKind's value, so the order must follow the enum. A missing entry would still
// compile and leave an empty name.
constexpr std::string_view kNames[kVerdictKinds] = {"identical file",   "same picture",
                                                    "transformed copy", "similar",
                                                    "same size only",   "same shot (RAW + JPEG)"};
// Same index as kNames; VerdictOfKey casts the index back to a VerdictKind, so a swapped entry
// would silently choose another kind.
constexpr std::string_view kKeys[kVerdictKinds] = {"identical", "same-picture",   "transformed",
                                                   "similar",   "same-size-only", "same-shot"};

// The folder (up to the last '/') and the stem (up to the name's last dot) of a path.
std::pair<std::string_view, std::string_view> FolderAndStem(std::string_view path) {
  // For "/a/b.c/IMG_1.CR2" the last slash is at 6, the name starts at 7 and the last dot is at 12,
  // giving "/a/b.c/" and "IMG_1". Both results are views into `path` and live no longer than its
  // characters.
  const std::size_t slash = path.rfind('/');
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: in "/a.b/IMG" it is ignored and the stem is the
  // whole "IMG".
  const std::size_t end = dot == std::string_view::npos || dot < name ? path.size() : dot;
  return {path.substr(0, name), path.substr(name, end - name)};
}

// Folds ASCII letters only; other bytes, such as those of accented UTF-8 letters, must match
// exactly. The size test comes first because std::equal reads as many characters of `b` as `a`
// has.
bool EqualFolded(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// What VerdictOfPair needs before it dereferences a record: an index inside both lists and a
// record that is not null. The sign is tested before the cast, which would turn -1 into a huge
// index.
bool HasFile(const WorkingSets& sets, std::int32_t file) {
  return file >= 0 && static_cast<std::size_t>(file) < sets.files.size() &&
         static_cast<std::size_t>(file) < sets.fingerprints.size() && sets.fingerprints[file];
}

// The digest list may be shorter than the file list; a file beyond its end gets a default
// FileDigests.
FileDigests DigestsOf(const WorkingSets& sets, std::int32_t file) {
  const auto i = static_cast<std::size_t>(file);
  return i < sets.digests.size() ? sets.digests[i] : FileDigests{};
}

// Two unknown digests do not count as equal, whereas a plain == on two empty optionals would say
// they do.
bool BothKnownAndEqual(const std::optional<Digest128>& a, const std::optional<Digest128>& b) {
  return a && b && *a == *b;
}

// An empty side means "no way to list the pair" and must not win. std::min on the optionals
// themselves would pick it, since an empty optional orders below every value.
std::optional<std::int64_t> Least(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

bool PositiveSizes(const CompactRecord& record) { return record.Height > 0 && record.Width > 0; }

// The least Difference of either order of the pair: the similarity test's proportion measure is
// not symmetric, and the result list holds each pair best file first, whichever order the
// search tested it in. The distances are symmetric and taken once.
std::optional<std::int64_t> EitherOrder(const CompactRecord& a, const CompactRecord& b,
                                        bool same_bytes) {
  const std::int64_t mean = MeanDistance(a, b);
  std::optional<std::int64_t> least;
  if (same_bytes && SameSizes(a, b)) least = mean;
  if (PositiveSizes(a) && PositiveSizes(b) &&
      (AspectDeviation(a, b) <= kAspectTolerance || AspectDeviation(b, a) <= kAspectTolerance)) {
    // Both distances must fit, so the larger need counts. Adding 99 rounds up: a grid distance of
    // 312 gives 411 / 100 = 4, 300 gives 3 and 301 gives 4. With a mean distance of 6 and a grid
    // distance of 312 the result is 6.
    least = Least(least, std::max(mean, (GridDistance(a, b) + 99) / 100));
  }
  return least;
}

std::string Number(std::int64_t value) { return std::to_string(value); }

}  // namespace

// Tests the proportions from `a` to `b` only, unlike EitherOrder, so swapping the records can
// change the result.
std::optional<std::int64_t> ListingDifference(const CompactRecord& a, const CompactRecord& b,
                                              bool same_bytes) {
  const std::int64_t mean = MeanDistance(a, b);
  std::optional<std::int64_t> least;
  if (same_bytes && SameSizes(a, b)) least = mean;
  if (PositiveSizes(a) && PositiveSizes(b) && AspectDeviation(a, b) <= kAspectTolerance) {
    // grid <= Difference * 100 holds from the grid distance / 100, rounded up.
    const std::int64_t grid = GridDistance(a, b);
    least = Least(least, std::max(mean, (grid + 99) / 100));
  }
  return least;
}

// Compares with upper-case names without a dot, so it relies on ImageExtension delivering that
// form.
bool IsCameraPicture(std::string_view path) {
  const std::string extension = ImageExtension(path);
  return extension == "JPG" || extension == "JPEG" || extension == "HEIC" || extension == "HEIF";
}

// One path must be the RAW and the other the camera picture; two RAWs or two JPEGs fail. The
// folder is compared exactly and only the stem ignores case: "IMG_1" matches "img_1", but "/p/"
// does not match "/P/".
bool IsRawJpegPair(std::string_view a, std::string_view b) {
  if (!(IsRawExtension(a) && IsCameraPicture(b)) && !(IsRawExtension(b) && IsCameraPicture(a))) {
    return false;
  }
  const auto [folder_a, stem_a] = FolderAndStem(a);
  const auto [folder_b, stem_b] = FolderAndStem(b);
  return folder_a == folder_b && EqualFolded(stem_a, stem_b);
}

bool IsSameShot(const std::vector<WorkingFile>& files, const PairEntry& pair) {
  // An index outside the list reads as an empty path. The views point into `files`, so no path is
  // copied.
  const auto path = [&](std::int32_t file) -> std::string_view {
    return file >= 0 && static_cast<std::size_t>(file) < files.size()
               ? std::string_view(files[static_cast<std::size_t>(file)].path)
               : std::string_view();
  };
  return pair.camera_shot != 0 || IsRawJpegPair(path(pair.first), path(pair.second));
}

// Both indexes must be valid and their records not null; nothing is checked here. VerdictOfRow
// makes that check with HasFile.
PairVerdict VerdictOfPair(const WorkingSets& sets, const Settings& settings,
                          const PairEntry& pair) {
  const CompactRecord& a = *sets.fingerprints[pair.first];
  const CompactRecord& b = *sets.fingerprints[pair.second];
  const FileDigests da = DigestsOf(sets, pair.first);
  const FileDigests db = DigestsOf(sets, pair.second);
  PairVerdict verdict;
  verdict.limit = settings.Difference;
  verdict.tolerance = pair.tolerance;

  const bool same_bytes = a.FileSize == b.FileSize && BothKnownAndEqual(da.content, db.content);
  // Worked out for every kind, though VerdictText and VerdictReasons print it only for similar and
  // same-size-only pairs.
  verdict.difference = EitherOrder(a, b, same_bytes);
  // The first branch that fits wins, so the order is the ranking. A RAW and its JPEG that the
  // tolerant pass also matched is a same shot, not a transformed copy.
  if (same_bytes) {
    verdict.kind = VerdictKind::kIdenticalFile;
  } else if (IsSameShot(sets.files, pair)) {
    verdict.kind = VerdictKind::kSameShot;
  } else if (a.Width == b.Width && a.Height == b.Height &&
             BothKnownAndEqual(da.pixels, db.pixels)) {
    verdict.kind = VerdictKind::kSamePicture;
  } else if (pair.tolerance != 0) {
    // A missing difference counts as above the limit. For equal sizes and a limit of 13, a
    // difference of 20 ends here, while 4 falls through to similar.
    verdict.kind = VerdictKind::kTransformedCopy;
  } else if (SameSizes(a, b) && (!verdict.difference || *verdict.difference > verdict.limit)) {
    verdict.kind = VerdictKind::kSameSizeOnly;
  } else {
    // Also the fallback for a pair of unequal sizes whose difference is missing or above the
    // limit.
    verdict.kind = VerdictKind::kSimilar;
  }
  return verdict;
}

// Callers treat the empty result differently: CountVerdicts skips such a row, KeepChosenVerdicts
// keeps it.
std::optional<PairVerdict> VerdictOfRow(const WorkingSets& sets, const Settings& settings,
                                        int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= sets.pairs.size()) return std::nullopt;
  const PairEntry& pair = sets.pairs[static_cast<std::size_t>(row)];
  if (!HasFile(sets, pair.first) || !HasFile(sets, pair.second)) return std::nullopt;
  return VerdictOfPair(sets, settings, pair);
}

std::string_view VerdictName(VerdictKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

std::string_view VerdictKey(VerdictKind kind) { return kKeys[static_cast<std::size_t>(kind)]; }

std::optional<VerdictKind> VerdictOfKey(std::string_view key) {
  for (std::size_t k = 0; k < kVerdictKinds; ++k) {
    if (kKeys[k] == key) return static_cast<VerdictKind>(k);
  }
  return std::nullopt;
}

std::string VerdictText(const PairVerdict& verdict) {
  std::string text(VerdictName(verdict.kind));
  switch (verdict.kind) {
    case VerdictKind::kTransformedCopy:
      if (verdict.tolerance != 0) text += ": " + ToleranceText(verdict.tolerance);
      break;
    case VerdictKind::kSimilar:
    case VerdictKind::kSameSizeOnly:
      if (verdict.difference) {
        text += ": difference " + Number(*verdict.difference) + " of " + Number(verdict.limit);
      }
      break;
    case VerdictKind::kIdenticalFile:
    case VerdictKind::kSamePicture:
    case VerdictKind::kSameShot: break;
  }
  return text;
}

// Has the same precondition as VerdictOfPair, and `verdict` must be the one told for this very
// pair.
std::vector<std::string> VerdictReasons(const WorkingSets& sets, const PairEntry& pair,
                                        const PairVerdict& verdict) {
  const CompactRecord& a = *sets.fingerprints[pair.first];
  const CompactRecord& b = *sets.fingerprints[pair.second];
  // Taken from the first file alone; the reasons that print it belong to kinds whose two files
  // have equal dimensions.
  const std::string dimensions = Number(a.Width) + " x " + Number(a.Height);
  std::vector<std::string> reasons;
  switch (verdict.kind) {
    case VerdictKind::kIdenticalFile:
      reasons.push_back("same file size (" + Number(a.FileSize) + " bytes) and content digest");
      break;
    case VerdictKind::kSamePicture:
      reasons.push_back("same dimensions (" + dimensions + ") and pixel digest, different bytes");
      break;
    case VerdictKind::kTransformedCopy:
      reasons.push_back("matched across: " + ToleranceText(verdict.tolerance));
      break;
    case VerdictKind::kSameSizeOnly:
      reasons.push_back("same file size and dimensions (" + dimensions +
                        "), but the cells differ by more than the limit");
      break;
    case VerdictKind::kSameShot:
      reasons.emplace_back(pair.camera_shot != 0
                               ? "a camera RAW and its JPEG: the same camera and capture time"
                               : "a camera RAW and its JPEG: the same name in the same folder");
      break;
    case VerdictKind::kSimilar: break;
  }
  // Shared by two kinds, so a same-size-only pair gets a second reason here and a similar pair its
  // only one.
  if (verdict.kind == VerdictKind::kSimilar || verdict.kind == VerdictKind::kSameSizeOnly) {
    const std::string grid = "grid distance " + Number(GridDistance(a, b));
    const std::string mean = "mean distance " + Number(MeanDistance(a, b));
    reasons.push_back(verdict.difference ? "difference " + Number(*verdict.difference) + " of " +
                                               Number(verdict.limit) + ": " + mean + ", " + grid
                                         : "proportions too far apart: " + mean + ", " + grid);
  }
  return reasons;
}

// The sum can be smaller than the number of listed pairs, because rows without a verdict are not
// counted.
VerdictCounts CountVerdicts(const WorkingSets& sets, const Settings& settings) {
  VerdictCounts counts{};
  for (std::size_t row = 0; row < sets.pairs.size(); ++row) {
    if (const auto verdict = VerdictOfRow(sets, settings, static_cast<int>(row))) {
      ++counts[static_cast<std::size_t>(verdict->kind)];
    }
  }
  return counts;
}

std::string VerdictCountsText(const VerdictCounts& counts) {
  // The plural of each name, as the counts line uses them.
  constexpr std::string_view kPlurals[kVerdictKinds] = {
      "identical files", "same pictures",  "transformed copies",
      "similar",         "same size only", "same shots (RAW + JPEG)"};
  const auto grouped = [](std::int64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A comma goes in where the digits left are a multiple of three: in "14591" that is at index
      // 2, giving "14,591". The test i > 0 keeps "591" from starting with one.
      if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    return out;
  };
  std::int64_t total = 0;
  for (const std::int64_t count : counts) total += count;
  std::string text = grouped(total) + (total == 1 ? " pair" : " pairs");
  // The colon precedes only the first kind printed; with no counts at all the text stays "0
  // pairs".
  const char* separator = ": ";
  for (std::size_t k = 0; k < kVerdictKinds; ++k) {
    if (counts[k] == 0) continue;
    text += separator + grouped(counts[k]) + ' ' +
            std::string(counts[k] == 1 ? kNames[k] : kPlurals[k]);
    separator = ", ";
  }
  return text;
}

int KeepChosenVerdicts(RunObserver& observer, WorkingSets& sets, const Settings& settings,
                       const VerdictChoice& chosen) {
  std::vector<PairEntry> kept;
  std::vector<std::string> texts;
  // Taken before ClearResultRows, because the kept rows are added again from these texts.
  const std::vector<std::string> rows = sets.rows.Texts();
  for (std::size_t row = 0; row < sets.pairs.size(); ++row) {
    const std::optional<PairVerdict> verdict = VerdictOfRow(sets, settings, static_cast<int>(row));
    if (verdict && !chosen[static_cast<std::size_t>(verdict->kind)]) continue;
    kept.push_back(sets.pairs[row]);
    // There may be fewer row texts than pairs; a kept pair past their end gets no row.
    if (row < rows.size()) texts.push_back(rows[row]);
  }
  const int dropped = static_cast<int>(sets.pairs.size() - kept.size());
  // With nothing to drop, the rows and the selection stay untouched and the observer hears
  // nothing.
  if (dropped == 0) return 0;
  sets.pairs = std::move(kept);
  ClearResultRows(observer, sets);
  for (std::string& text : texts) AddResultRow(sets, std::move(text));
  observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
  // The loop moved the strings out but left the vector's length alone, so empty() still tells
  // whether rows were added.
  if (!texts.empty()) SelectResultRow(observer, sets, 0);
  return dropped;
}

}  // namespace duovex
