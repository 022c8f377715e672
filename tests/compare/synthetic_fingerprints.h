#pragma once
// Seeded synthetic runs for the compare phase, shaped like a photo collection: most images
// share a few camera aspect ratios, colour means spread over 0..255 (or crowd around a few
// palette colours, which gives many candidates near the mean-distance limit), and a share of
// near-duplicates (exact copies, resized copies, slightly cropped or re-encoded copies) of
// earlier images. Used by the compare tests and by bench/compare_bench.cpp.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/working_sets.h"

namespace duovex::test {

struct SyntheticSpec {
  std::int32_t count = 1000;
  std::uint32_t seed = 1;
  // 0: base colours uniform over 0..255; k > 0: near one of k palette colours.
  int palette = 0;
  double near_duplicate_share = 0.1;
  double scanned_share = 0.5;  // files tagged 1; the others are tagged 10
  // Records no fingerprint computation would make: a size of 0 or less, a mean outside 0..255.
  double uncomparable_share = 0.0;
};

namespace synthetic_detail {

struct Size {
  std::int32_t width;
  std::int32_t height;
};

// Common camera and screen formats, landscape and portrait, and a few odd crops.
inline constexpr std::array<Size, 10> kSizes = {{{4000, 3000},
                                                 {3000, 4000},
                                                 {6000, 4000},
                                                 {4000, 6000},
                                                 {1920, 1080},
                                                 {1080, 1920},
                                                 {2048, 2048},
                                                 {4000, 3000},
                                                 {4000, 3000},
                                                 {6000, 4000}}};

inline std::int32_t Clamp255(std::int32_t value) { return std::clamp(value, 0, 255); }

template <typename Record>
void SetMeans(Record& record) {
  std::int32_t* means[3] = {&record.MeanBlue, &record.MeanGreen, &record.MeanRed};
  for (int channel = 0; channel < 3; ++channel) {
    std::int32_t sum = 0;
    for (int cell = 0; cell < 100; ++cell) sum += record.Cells[cell * 3 + channel];
    *means[channel] = (sum + 50) / 100;
  }
}

}  // namespace synthetic_detail

inline WorkingSets MakeSyntheticRun(const SyntheticSpec& spec) {
  using namespace synthetic_detail;
  std::mt19937 random(spec.seed);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto chance = [&](double share) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < share;
  };
  std::vector<std::array<int, 3>> palette(static_cast<std::size_t>(std::max(spec.palette, 0)));
  for (std::array<int, 3>& colour : palette)
    colour = {uniform(0, 255), uniform(0, 255), uniform(0, 255)};

  WorkingSets sets;
  for (std::int32_t i = 0; i < spec.count; ++i) {
    auto record = std::make_shared<CompactRecord>();
    if (i > 0 && chance(spec.near_duplicate_share)) {
      *record = *sets.fingerprints[uniform(0, i - 1)];
      switch (uniform(0, 3)) {
        case 0:  // an exact copy
          break;
        case 1:  // resized to half: same ratio, slightly different cells
          record->Width = std::max(1, record->Width / 2);
          record->Height = std::max(1, record->Height / 2);
          record->FileSize /= 3;
          for (std::size_t k = 0; k < kCellCount; ++k) {
            record->Cells[k] = Clamp255(record->Cells[k] + uniform(-2, 2));
          }
          break;
        case 2:  // cropped by a few percent
          record->Width -= record->Width * uniform(1, 12) / 100;
          record->FileSize -= uniform(1, 5000);
          for (std::size_t k = 0; k < kCellCount; ++k) {
            record->Cells[k] = Clamp255(record->Cells[k] + uniform(-4, 4));
          }
          break;
        default:  // re-encoded
          record->FileSize += uniform(-20000, 20000);
          for (std::size_t k = 0; k < kCellCount; ++k) {
            record->Cells[k] = Clamp255(record->Cells[k] + uniform(-6, 6));
          }
          break;
      }
    } else {
      const Size size = kSizes[uniform(0, static_cast<int>(kSizes.size()) - 1)];
      const int scale = uniform(1, 4);
      record->Width = size.width / scale;
      record->Height = size.height / scale;
      if (chance(0.1)) record->Width = uniform(100, 5000);  // an odd crop or a screenshot
      record->FileSize = uniform(20000, 8000000);
      std::array<int, 3> base{};
      for (int channel = 0; channel < 3; ++channel) {
        base[channel] = palette.empty()
                            ? uniform(0, 255)
                            : palette[uniform(0, spec.palette - 1)][channel] + uniform(-12, 12);
      }
      const int slope_x = uniform(-6, 6);
      const int slope_y = uniform(-6, 6);
      for (int column = 0; column < kGridBands; ++column) {
        for (int row = 0; row < kGridBands; ++row) {
          for (int channel = 0; channel < 3; ++channel) {
            record->Cell(column, row, channel) = Clamp255(base[channel] + slope_x * (column - 5) +
                                                          slope_y * (row - 5) + uniform(-8, 8));
          }
        }
      }
    }
    SetMeans(*record);
    if (chance(spec.uncomparable_share)) {
      switch (uniform(0, 3)) {
        case 0: record->Height = 0; break;
        case 1: record->Width = -record->Width; break;
        case 2: record->MeanBlue = -1; break;
        default: record->MeanRed = 256 + uniform(0, 1000); break;
      }
    }
    WorkingFile file;
    file.path = "/photos/" + std::to_string(i) + ".jpg";
    file.SetTag(chance(spec.scanned_share) ? kTagScanned : kTagNew);
    sets.files.push_back(std::move(file));
    sets.fingerprints.push_back(std::move(record));
  }
  return sets;
}

}  // namespace duovex::test
