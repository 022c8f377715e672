#include "image/fingerprint.h"

#include <array>
#include <cstdint>
#include <new>

#include "core/error.h"
#include "image/channel_sums.h"
#include "image/field_cutting.h"
#include "image/rounded_quotient.h"

namespace duovex {
namespace {

void CutFieldsOrDefaults(BorderCutter cutter, Bitmap& bitmap, FingerprintRecord& record) {
  try {
    cutter(bitmap, record);
  } catch (const Error&) {
    // The grid is still taken, from the bitmap as the failed step left it.
    WriteDefaultCrop(record);
  } catch (const std::bad_alloc&) {
    WriteDefaultCrop(record);
  }
}

}  // namespace

BandBoundaries BandBoundariesOf(int size) {
  BandBoundaries boundary{};
  for (int k = 0; k <= kGridBands; ++k) {
    boundary[k] = static_cast<int>(RoundedQuotient(std::int64_t{size} * k, kGridBands));
  }
  return boundary;
}

void WriteCellMeans(const ChannelSums& sums, std::int64_t area, int i, int j,
                    std::array<std::int64_t, 3>& channel_totals, FingerprintRecord& record) {
  const std::int64_t means[3] = {RoundedQuotient(sums.blue, area),
                                 RoundedQuotient(sums.green, area),
                                 RoundedQuotient(sums.red, area)};
  for (int channel = 0; channel < 3; ++channel) {
    record.Cell(i, j, channel) = static_cast<std::int32_t>(means[channel]);
    channel_totals[channel] += means[channel];
  }
}

void WriteOverallMeans(const std::array<std::int64_t, 3>& channel_totals,
                       FingerprintRecord& record) {
  constexpr int kCells = kGridBands * kGridBands;
  record.MeanBlue = static_cast<std::int32_t>(RoundedQuotient(channel_totals[0], kCells));
  record.MeanGreen = static_cast<std::int32_t>(RoundedQuotient(channel_totals[1], kCells));
  record.MeanRed = static_cast<std::int32_t>(RoundedQuotient(channel_totals[2], kCells));
}

bool ComputeFingerprintWithCutter(Bitmap& bitmap, BorderCutter cutter, FingerprintRecord& record) {
  if (bitmap.Height() < kMinimumSide || bitmap.Width() < kMinimumSide) return false;

  // Cleared, so that the fields this run does not write (crop values with cutting off, the
  // reserved bytes) are stored as zeros and database files stay reproducible.
  record = FingerprintRecord{};
  // The size as loaded, before any cutting.
  record.Height = bitmap.Height();
  record.Width = bitmap.Width();

  if (cutter != nullptr) CutFieldsOrDefaults(cutter, bitmap, record);

  const BandBoundaries row = BandBoundariesOf(bitmap.Height());
  const BandBoundaries column = BandBoundariesOf(bitmap.Width());
  std::array<std::int64_t, 3> channel_totals{};
  // The ten cells of a row band are summed together, every pixel row read once from left to
  // right: walking down one column band at a time instead strides through memory and takes
  // about five times as long on a large photo. The cell values do not depend on the order.
  for (int j = 0; j < kGridBands; ++j) {
    std::array<ChannelSums, kGridBands> sums{};
    for (int y = row[j]; y < row[j + 1]; ++y) {
      for (int i = 0; i < kGridBands; ++i) {
        const auto width = static_cast<std::size_t>(column[i + 1] - column[i]);
        AddPixels(bitmap.Pixel(column[i], y), width, sums[i]);
      }
    }
    for (int i = 0; i < kGridBands; ++i) {
      const std::int64_t area = std::int64_t{column[i + 1] - column[i]} * (row[j + 1] - row[j]);
      WriteCellMeans(sums[i], area, i, j, channel_totals, record);
    }
  }
  WriteOverallMeans(channel_totals, record);
  return true;
}

bool ComputeFingerprint(Bitmap& bitmap, bool cut_fields, FingerprintRecord& record) {
  return ComputeFingerprintWithCutter(bitmap, cut_fields ? &CropUniformBorders : nullptr, record);
}

}  // namespace duovex
