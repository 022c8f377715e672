// ComputeFingerprint with border cutting over bitmaps built from the fuzz bytes.
//
// Layout: five little-endian 16-bit numbers (width, height, and the left, top and width of a
// painted rectangle), then pixel bytes (blue, green, red) that fill the rectangle row by row.
// Everything the bytes do not reach stays white, so short inputs still give pictures with
// uniform margins, which is where the cutting logic branches.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/fingerprint_record.h"
#include "image/fingerprint.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

// Large enough for the shrink (above 200 x 200), small enough to stay fast.
constexpr int kMaxSide = 240;
constexpr std::size_t kHeaderBytes = 10;

int Number(const std::uint8_t* data, int index) {
  return data[2 * index] | (data[2 * index + 1] << 8);
}

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Header(int width, int height, int left, int top, int painted_width) {
  std::string bytes;
  for (const int n : {width, height, left, top, painted_width}) {
    bytes.push_back(static_cast<char>(n & 0xFF));
    bytes.push_back(static_cast<char>(n >> 8));
  }
  return bytes;
}

std::vector<duovex::fuzz::Seed> Seeds() {
  std::vector<duovex::fuzz::Seed> seeds;
  // A black square inside a white margin, as a cut would find it.
  seeds.push_back({"square_150", Header(150, 150, 20, 20, 110) + std::string(110 * 110 * 3, '\0')});
  // Large enough to be shrunk first.
  seeds.push_back({"square_260", Header(260, 260, 30, 30, 200) + std::string(200 * 150 * 3, '\0')});
  std::string noise = Header(40, 12, 0, 0, 40);
  for (int i = 0; i < 40 * 12 * 3; ++i) noise.push_back(static_cast<char>((i * 37) % 251));
  seeds.push_back({"noise_40x12", noise});
  seeds.push_back({"white_10x10", Header(10, 10, 0, 0, 0)});
  seeds.push_back({"too_small", Header(9, 500, 0, 0, 9) + std::string(27, '\x40')});
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const int width = Number(data, 0) % (kMaxSide + 1);
  const int height = Number(data, 1) % (kMaxSide + 1);
  duovex::Bitmap bitmap(width, height);
  if (width > 0 && height > 0) {
    const int left = Number(data, 2) % width;
    const int top = Number(data, 3) % height;
    const int painted_width = Number(data, 4) % (width - left + 1);
    const std::uint8_t* next = data + kHeaderBytes;
    const std::uint8_t* end = data + size;
    const std::size_t row_bytes = static_cast<std::size_t>(painted_width) * 3;
    for (int y = top; y < height && row_bytes > 0 && next < end; ++y) {
      const std::size_t n = std::min<std::size_t>(row_bytes, static_cast<std::size_t>(end - next));
      std::copy(next, next + n, bitmap.Pixel(left, y));
      next += n;
    }
  }

  duovex::FingerprintRecord record;
  const bool made = duovex::ComputeFingerprint(bitmap, true, record);
  Check(made == (width >= 10 && height >= 10));
  if (!made) {
    Check(bitmap.Width() == width && bitmap.Height() == height);
    return 0;
  }
  Check(record.Width == width && record.Height == height);
  Check(bitmap.Width() >= 10 && bitmap.Height() >= 10);
  Check(bitmap.Width() <= width && bitmap.Height() <= height);
  if (width > 200 && height > 200) Check(bitmap.Width() <= 200 && bitmap.Height() <= 200);
  for (const std::int32_t cell : record.Cells) Check(cell >= 0 && cell <= 255);
  for (const std::int32_t mean : {record.MeanBlue, record.MeanGreen, record.MeanRed}) {
    Check(mean >= 0 && mean <= 255);
  }
  Check(record.CropState == duovex::kCropStateDone);
  Check(0.0f <= record.CropTop && record.CropTop < record.CropBottom && record.CropBottom <= 1.0f);
  Check(0.0f <= record.CropLeft && record.CropLeft < record.CropRight && record.CropRight <= 1.0f);
  const bool cut = record.CropTop != 0.0f || record.CropBottom != 1.0f || record.CropLeft != 0.0f ||
                   record.CropRight != 1.0f;
  if (cut) Check(bitmap.Width() >= 14 && bitmap.Height() >= 14);

  // The grid describes the bitmap exactly as cutting left it.
  duovex::Bitmap left_over = bitmap;
  duovex::FingerprintRecord plain;
  Check(duovex::ComputeFingerprint(left_over, false, plain));
  Check(plain.Cells == record.Cells && plain.MeanBlue == record.MeanBlue &&
        plain.MeanGreen == record.MeanGreen && plain.MeanRed == record.MeanRed);
  return 0;
}
