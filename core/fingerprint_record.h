#pragma once
// The per-image signature: size, a 10 x 10 grid of blue/green/red means, overall means, the
// file size and the outcome of border cutting. The same 1244 bytes are stored in DBase.idb, so
// the layout below is a file format: offsets are checked at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace duovex {

inline constexpr int kGridBands = 10;
inline constexpr int kCellCount = kGridBands * kGridBands * 3;  // 300
inline constexpr std::uint8_t kCropStateDone = 50;              // the character '2'
inline constexpr std::size_t kRecordSize = 1244;

struct FingerprintRecord {
  std::int32_t Height = 0;
  std::int32_t Width = 0;
  // Column-major grid: index = column * 30 + row * 3 + channel (0 blue, 1 green, 2 red).
  std::array<std::int32_t, kCellCount> Cells{};
  std::int32_t MeanBlue = 0;
  std::int32_t MeanGreen = 0;
  std::int32_t MeanRed = 0;
  std::int32_t FileSize = 0;
  float CropTop = 0;
  float CropBottom = 0;
  float CropLeft = 0;
  float CropRight = 0;
  std::uint8_t CropState = 0;
  std::array<std::uint8_t, 3> Reserved{};

  static constexpr int CellIndex(int column, int row, int channel) {
    return column * 30 + row * 3 + channel;
  }
  std::int32_t& Cell(int column, int row, int channel) {
    return Cells[CellIndex(column, row, channel)];
  }
  std::int32_t Cell(int column, int row, int channel) const {
    return Cells[CellIndex(column, row, channel)];
  }
  bool HasCropValues() const { return CropState == kCropStateDone; }

  // Little-endian on disk whatever the host.
  void WriteTo(std::span<std::uint8_t, kRecordSize> out) const;
  static FingerprintRecord ReadFrom(std::span<const std::uint8_t, kRecordSize> in);
};

static_assert(sizeof(FingerprintRecord) == kRecordSize);
static_assert(offsetof(FingerprintRecord, Height) == 0);
static_assert(offsetof(FingerprintRecord, Width) == 4);
static_assert(offsetof(FingerprintRecord, Cells) == 8);
static_assert(offsetof(FingerprintRecord, MeanBlue) == 1208);
static_assert(offsetof(FingerprintRecord, MeanGreen) == 1212);
static_assert(offsetof(FingerprintRecord, MeanRed) == 1216);
static_assert(offsetof(FingerprintRecord, FileSize) == 1220);
static_assert(offsetof(FingerprintRecord, CropTop) == 1224);
static_assert(offsetof(FingerprintRecord, CropBottom) == 1228);
static_assert(offsetof(FingerprintRecord, CropLeft) == 1232);
static_assert(offsetof(FingerprintRecord, CropRight) == 1236);
static_assert(offsetof(FingerprintRecord, CropState) == 1240);

}  // namespace duovex
