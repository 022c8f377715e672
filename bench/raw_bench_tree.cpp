// Writes the trees the RAW scan benchmark (scripts/bench-raw) compares: DNG files whose sensor
// data is as large as a camera's compressed RAW (one byte per sample) with a JPEG preview, and
// beside them each preview alone as a JPEG file, byte for byte. A real-shaped mix: a few
// 24-megapixel files with full-size previews, more 12-megapixel ones with the 1620 x 1080
// previews some cameras embed, many 6-megapixel ones, and a few without a large preview.
//
//   raw_bench_tree RAW_FOLDER JPEG_FOLDER

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "core/bitmap.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/fixtures/raw_fixtures.h"

namespace {

using duovex::Bitmap;

// Smooth colour waves under seeded noise: photo-like work for the JPEG coder.
Bitmap PhotoLike(int width, int height, std::uint32_t seed) {
  Bitmap picture(width, height);
  std::uint32_t state = seed * 2654435761U + 1;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.Row(y);
    for (int x = 0; x < width; ++x, row += 3) {
      state = state * 1664525U + 1013904223U;
      const int noise = static_cast<int>(state >> 28) - 8;
      const auto clamp = [](int v) {
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      row[0] = clamp(x * 200 / width + 30 + noise);
      row[1] = clamp(y * 180 / height + 40 + noise + static_cast<int>(seed % 40));
      row[2] = clamp((x + y) * 150 / (width + height) + 60 + noise);
    }
  }
  return picture;
}

struct Kind {
  int count;
  int sensor_width;
  int sensor_height;
  int preview_width;  // 0: no preview
  int preview_height;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: raw_bench_tree RAW_FOLDER JPEG_FOLDER\n";
    return 2;
  }
  const std::string raw_folder = argv[1];
  const std::string jpeg_folder = argv[2];
  const Kind kinds[] = {
      {.count = 3,
       .sensor_width = 6000,
       .sensor_height = 4000,
       .preview_width = 6000,
       .preview_height = 4000},
      {.count = 8,
       .sensor_width = 4000,
       .sensor_height = 3000,
       .preview_width = 1620,
       .preview_height = 1080},
      {.count = 16,
       .sensor_width = 3000,
       .sensor_height = 2000,
       .preview_width = 3000,
       .preview_height = 2000},
  };
  std::uint32_t seed = 1;
  for (const Kind& kind : kinds) {
    // One sensor picture per kind (its samples are never read on the preview path), one preview
    // per file.
    const Bitmap sensor = PhotoLike(kind.sensor_width, kind.sensor_height, 0);
    for (int i = 0; i < kind.count; ++i, ++seed) {
      const Bitmap preview = PhotoLike(kind.preview_width, kind.preview_height, seed);
      const std::string jpeg =
          duovex::test::EncodeJpeg(preview, {.quality = 88 + static_cast<int>(seed % 8)});
      const std::string name = "shot" + std::to_string(seed);
      std::ofstream(jpeg_folder + "/" + name + ".jpg", std::ios::binary) << jpeg;
      std::ofstream(raw_folder + "/" + name + ".dng", std::ios::binary)
          << duovex::test::MakeDng({.picture = sensor,
                                    .sample_bits = 8,
                                    .preview = jpeg,
                                    .preview_width = preview.Width(),
                                    .preview_height = preview.Height()});
    }
  }
  return 0;
}
