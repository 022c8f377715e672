/*
 * Turns a record into its 1244 stored bytes and back, field by field at fixed offsets. The helpers
 * build each number by shifting, so host byte order plays no part. WriteTo and ReadFrom mirror
 * each other: an offset changed in one must change in the other. ReadFrom takes values as they
 * come, without range checks.
 */
#include "core/fingerprint_record.h"

#include <bit>
#include <cstring>

namespace duovex {
namespace {

void PutU32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
  out[2] = static_cast<std::uint8_t>(value >> 16);
  out[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t GetU32(const std::uint8_t* in) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
  // would be shifted into the sign bit.
  return std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16) |
         (std::uint32_t{in[3]} << 24);
}

void PutI32(std::uint8_t* out, std::int32_t value) {
  PutU32(out, static_cast<std::uint32_t>(value));
}
std::int32_t GetI32(const std::uint8_t* in) { return static_cast<std::int32_t>(GetU32(in)); }
// The bit pattern is stored, not a rounded value: 1.0f is 0x3F800000, written as 00 00 80 3F.
void PutF32(std::uint8_t* out, float value) { PutU32(out, std::bit_cast<std::uint32_t>(value)); }
float GetF32(const std::uint8_t* in) { return std::bit_cast<float>(GetU32(in)); }

}  // namespace

void FingerprintRecord::WriteTo(std::span<std::uint8_t, kRecordSize> out) const {
  std::uint8_t* p = out.data();
  PutI32(p + 0, Height);
  PutI32(p + 4, Width);
  // The last cell, 299, starts at 8 + 4 * 299 = 1204 and so ends right where MeanBlue begins.
  for (int i = 0; i < kCellCount; ++i) PutI32(p + 8 + 4 * i, Cells[i]);
  PutI32(p + 1208, MeanBlue);
  PutI32(p + 1212, MeanGreen);
  PutI32(p + 1216, MeanRed);
  PutI32(p + 1220, FileSize);
  PutF32(p + 1224, CropTop);
  PutF32(p + 1228, CropBottom);
  PutF32(p + 1232, CropLeft);
  PutF32(p + 1236, CropRight);
  p[1240] = CropState;
  std::memcpy(p + 1241, Reserved.data(), Reserved.size());
}

FingerprintRecord FingerprintRecord::ReadFrom(std::span<const std::uint8_t, kRecordSize> in) {
  const std::uint8_t* p = in.data();
  FingerprintRecord r;
  r.Height = GetI32(p + 0);
  r.Width = GetI32(p + 4);
  for (int i = 0; i < kCellCount; ++i) r.Cells[i] = GetI32(p + 8 + 4 * i);
  r.MeanBlue = GetI32(p + 1208);
  r.MeanGreen = GetI32(p + 1212);
  r.MeanRed = GetI32(p + 1216);
  r.FileSize = GetI32(p + 1220);
  r.CropTop = GetF32(p + 1224);
  r.CropBottom = GetF32(p + 1228);
  r.CropLeft = GetF32(p + 1232);
  r.CropRight = GetF32(p + 1236);
  r.CropState = p[1240];
  std::memcpy(r.Reserved.data(), p + 1241, r.Reserved.size());
  return r;
}

}  // namespace duovex
