#pragma once
// Seeded synthetic runs for the tolerant pass: a photo-like run (tests/compare/
// synthetic_fingerprints.h) in which every record carries the crop values that border cutting
// leaves, plus a share of variants of earlier records as a tolerant scan meets them: turned or
// flipped, brighter or darker, stored turned with an EXIF orientation, or framed by a border
// at the top or the left (whose completed view the pass also compares). Used by the compare
// tests and by bench/compare_bench.cpp.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "compare/candidate_search.h"
#include "compare/grid_transform.h"
#include "core/fingerprint_record.h"
#include "core/working_sets.h"
#include "tests/compare/synthetic_fingerprints.h"

namespace duovex::test {

struct TolerantRunSpec {
  SyntheticSpec run;
  double variant_share = 0.1;    // variants added, as a share of the run's records
  double border_share = 0.2;     // of the variants, framed at the top or the left
  double oriented_share = 0.05;  // of all files, with an EXIF orientation other than 1
};

inline WorkingSets MakeTolerantRun(const TolerantRunSpec& spec) {
  WorkingSets sets = MakeSyntheticRun(spec.run);
  std::mt19937 random(spec.run.seed ^ 0x5bd1e995u);
  const auto chance = [&](double share) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < share;
  };
  for (const RecordPtr& record : sets.fingerprints) {
    record->CropState = kCropStateDone;
    record->CropTop = 0;
    record->CropBottom = 1;
    record->CropLeft = 0;
    record->CropRight = 1;
  }
  const std::size_t originals = sets.fingerprints.size();
  const auto variants =
      static_cast<std::size_t>(static_cast<double>(originals) * spec.variant_share);
  for (std::size_t v = 0; v < variants && originals > 0; ++v) {
    const RecordPtr& source = sets.fingerprints[random() % originals];
    if (!IsComparableRecord(source)) continue;
    const GridTransform transform = kGridTransforms[random() % kGridTransforms.size()];
    const double gain = 0.85 + static_cast<double>(random() % 31) / 100.0;
    auto copy = std::make_shared<CompactRecord>(*source);
    const CellMap map = MapOf(transform);
    for (int k = 0; k < kCellCount; ++k) {
      const int noise = static_cast<int>(random() % 7) - 3;
      copy->Cells[k] = std::clamp(static_cast<int>(source->Cells[map[k]] * gain) + noise, 0, 255);
    }
    if (SwapsSides(transform)) std::swap(copy->Width, copy->Height);
    if (chance(spec.border_share)) {
      // A frame: the cut kept the part below (or right of) the border; the bottom and the
      // right are never found on a shrunk scan.
      const float border = 0.03f + static_cast<float>(random() % 10) / 100.0f;
      if (random() % 2 == 0) {
        copy->CropTop = border;
      } else {
        copy->CropLeft = border;
      }
    }
    synthetic_detail::SetMeans(*copy);
    copy->FileSize += 17 + static_cast<std::int32_t>(random() % 1000);
    WorkingFile file;
    file.path = "/variants/" + std::to_string(v) + ".jpg";
    file.SetTag(random() % 2 == 0 ? kTagScanned : kTagNew);
    sets.files.push_back(std::move(file));
    sets.fingerprints.push_back(std::move(copy));
  }
  sets.orientations.assign(sets.files.size(), 1);
  for (std::uint8_t& orientation : sets.orientations) {
    if (chance(spec.oriented_share)) orientation = static_cast<std::uint8_t>(1 + random() % 8);
  }
  return sets;
}

}  // namespace duovex::test
