#include "image/fingerprint.h"

#include <array>
#include <cstdint>
#include <new>

#include "core/error.h"
#include "image/field_cutting.h"
#include "image/rounded_quotient.h"

namespace duovex {
namespace {

constexpr int kMinimumSide = 10;

using Boundaries = std::array<int, kGridBands + 1>;

// Band k covers indexes boundary[k] .. boundary[k + 1] - 1, with boundary[k] = size * k / 10
// rounded half to even (a side of 15 gives bands of 2, 1, 1, 2, 2, 1, 1, 2, 2, 1).
Boundaries BandBoundaries(int size) {
  Boundaries boundary{};
  for (int k = 0; k <= kGridBands; ++k) {
    boundary[k] = static_cast<int>(RoundedQuotient(std::int64_t{size} * k, kGridBands));
  }
  return boundary;
}

struct ChannelSums {
  std::int64_t blue = 0;
  std::int64_t green = 0;
  std::int64_t red = 0;
};

// Sums the channels of columns x_begin .. x_end - 1 in rows y_begin .. y_end - 1. 64-bit totals:
// a cell of a 65,535 x 65,535 picture would overflow 32 bits.
ChannelSums SumCell(const Bitmap& bitmap, int x_begin, int x_end, int y_begin, int y_end) {
  ChannelSums sums;
  const std::size_t begin = static_cast<std::size_t>(x_begin) * 3;
  const std::size_t end = static_cast<std::size_t>(x_end) * 3;
  for (int y = y_begin; y < y_end; ++y) {
    const std::uint8_t* row = bitmap.Row(y);
    // A row of one cell would need over 16 million pixels to overflow 32 bits.
    std::uint32_t blue = 0;
    std::uint32_t green = 0;
    std::uint32_t red = 0;
    for (std::size_t i = begin; i < end; i += 3) {
      blue += row[i];
      green += row[i + 1];
      red += row[i + 2];
    }
    sums.blue += blue;
    sums.green += green;
    sums.red += red;
  }
  return sums;
}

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

bool ComputeFingerprintWithCutter(Toolkit& toolkit, Bitmap& bitmap, BorderCutter cutter,
                                  FingerprintRecord& record) {
  if (bitmap.Height() < kMinimumSide || bitmap.Width() < kMinimumSide) return false;

  // Cleared, so that the fields this run does not write (crop values with cutting off, the
  // reserved bytes) are stored as zeros and database files stay reproducible.
  record = FingerprintRecord{};
  // The size as loaded, before any cutting.
  record.Height = bitmap.Height();
  record.Width = bitmap.Width();

  if (cutter != nullptr) CutFieldsOrDefaults(cutter, bitmap, record);

  const Boundaries row = BandBoundaries(bitmap.Height());
  const Boundaries column = BandBoundaries(bitmap.Width());
  std::array<std::int64_t, 3> channel_totals{};
  for (int i = 0; i < kGridBands; ++i) {
    for (int j = 0; j < kGridBands; ++j) {
      toolkit.ProcessMessages();
      const ChannelSums sums = SumCell(bitmap, column[i], column[i + 1], row[j], row[j + 1]);
      const std::int64_t area =
          std::int64_t{column[i + 1] - column[i]} * (row[j + 1] - row[j]);
      const std::int64_t means[3] = {RoundedQuotient(sums.blue, area),
                                     RoundedQuotient(sums.green, area),
                                     RoundedQuotient(sums.red, area)};
      for (int channel = 0; channel < 3; ++channel) {
        record.Cell(i, j, channel) = static_cast<std::int32_t>(means[channel]);
        channel_totals[channel] += means[channel];
      }
    }
  }
  // Averages of the cell values: cells of different sizes weigh the same.
  constexpr int kCells = kGridBands * kGridBands;
  record.MeanBlue = static_cast<std::int32_t>(RoundedQuotient(channel_totals[0], kCells));
  record.MeanGreen = static_cast<std::int32_t>(RoundedQuotient(channel_totals[1], kCells));
  record.MeanRed = static_cast<std::int32_t>(RoundedQuotient(channel_totals[2], kCells));
  return true;
}

bool ComputeFingerprint(Toolkit& toolkit, Bitmap& bitmap, bool cut_fields,
                        FingerprintRecord& record) {
  return ComputeFingerprintWithCutter(toolkit, bitmap, cut_fields ? &CropUniformBorders : nullptr,
                                      record);
}

}  // namespace duovex
