/*
 * Draws synthetic pictures into plain RGB buffers and turns them into JPEG, GIF, BMP and ICO files
 * or a Bitmap. JPEG and GIF are written straight to a path by their libraries, and a failure to
 * create the file is thrown as a runtime_error; BMP and ICO come back as bytes for the caller to
 * store. Those two share the row packing and the 40-byte header, which rest on the little-endian
 * writers. No state is kept between calls, so a result depends on the arguments alone.
 */
#include "tests/cli/test_images.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

namespace duovex::test {
namespace {

// Low byte first, as BMP and ICO need on whatever machine runs this: 296 is 0x0128 and becomes 28
// 01. Higher bits are dropped.
void PutU16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// Blue, green, red rows, bottom row first, each padded to 4 bytes.
std::string BottomUpBgr(const RgbImage& image) {
  std::string out;
  // Width 3 gives 9 bytes, 9 % 4 = 1, so 3 bytes of padding. Width 4 gives 12 bytes and 4 - 0 = 4,
  // which the outer % 4 turns into none.
  const int padding = (4 - image.width * 3 % 4) % 4;
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
    }
    out.append(padding, '\0');
  }
  return out;
}

// A positive height means the bottom row comes first, matching BottomUpBgr. The height is taken as
// given because an icon has to state twice its own.
std::string InfoHeader(int width, int height, std::uint32_t image_size) {
  std::string out;
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU16(out, 1);   // planes
  PutU16(out, 24);  // bits per pixel
  PutU32(out, 0);   // no compression
  PutU32(out, image_size);
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  return out;
}

}  // namespace

// The order of the random draws is part of the picture: adding or moving one changes what every
// seed looks like. The standard fixes mt19937 but not the distributions, so exact pixels may
// differ between standard libraries.
RgbImage Picture(std::uint32_t seed, int width, int height) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> frequency(0.5, 3.0);
  std::uniform_real_distribution<double> phase(0.0, 6.283);
  std::uniform_real_distribution<double> corner(0.1, 0.6);
  double fx[3], fy[3], ph[3];
  for (int c = 0; c < 3; ++c) {
    fx[c] = frequency(random);
    fy[c] = frequency(random);
    ph[c] = phase(random);
  }
  // The corner stays below 0.6 and the block is 0.3 wide and high, so it ends before 0.9 and is
  // never cut by the edge.
  const double block_x = corner(random);
  const double block_y = corner(random);
  RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sampling at pixel centres keeps sizes aligned: pixel 0 of 600 lies at 0.5 / 600, midway
      // between pixels 0 and 1 of 1200.
      const double u = (x + 0.5) / width;
      const double v = (y + 0.5) / height;
      const bool in_block = u >= block_x && u < block_x + 0.3 && v >= block_y && v < block_y + 0.3;
      for (int c = 0; c < 3; ++c) {
        const double wave = std::sin(6.283 * (fx[c] * u + fy[c] * v) + ph[c]);
        // The wave gives 18 to 238, so the cast to a byte needs no clamping.
        const double value = in_block ? 20.0 : 128.0 + 110.0 * wave;
        image.rgb[(std::size_t(y) * width + x) * 3 + c] = static_cast<std::uint8_t>(value);
      }
    }
  }
  return image;
}

void WriteJpeg(const std::string& path, const RgbImage& image, int quality) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);  // a libjpeg failure ends the test program: fine here
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.get());
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; they also install their
  // own quality tables, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(&image.rgb[std::size_t(info.next_scanline) * image.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
}

void WriteGif(const std::string& path, const RgbImage& image) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (gif == nullptr) throw std::runtime_error("cannot create " + path);
  GifColorType colours[256] = {};
  // The index is red * 36 + green * 6 + blue in levels 0 to 5. Index 40 is levels 1, 0, 4, so the
  // colour 51, 0, 204. Entries from 216 on stay black, since giflib wants a power of two for the
  // map size.
  for (int i = 0; i < 216; ++i) {
    colours[i] = GifColorType{static_cast<GifByteType>(i / 36 * 51),
                              static_cast<GifByteType>(i / 6 % 6 * 51),
                              static_cast<GifByteType>(i % 6 * 51)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(image.width);
  for (int y = 0; ok && y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgb[(std::size_t(y) * image.width + x) * 3];
      // Rounds to the nearest level: 25 gives 0, 26 gives 1, and 255 gives 280 / 51 = 5.
      const auto level = [](std::uint8_t value) { return (value + 25) / 51; };
      line[x] = static_cast<GifPixelType>(level(p[0]) * 36 + level(p[1]) * 6 + level(p[2]));
    }
    ok = EGifPutLine(gif, line.data(), image.width) == GIF_OK;
  }
  GifFreeMapObject(map);
  // The close is tested first so that it runs even when an earlier step failed.
  if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("cannot write " + path);
}

std::string BmpBytes(const RgbImage& image) {
  const std::string pixels = BottomUpBgr(image);
  std::string out = "BM";
  PutU32(out, static_cast<std::uint32_t>(14 + 40 + pixels.size()));
  PutU32(out, 0);
  PutU32(out, 14 + 40);
  out += InfoHeader(image.width, image.height, static_cast<std::uint32_t>(pixels.size()));
  return out + pixels;
}

std::string IcoBytes(const RgbImage& image) {
  const std::string pixels = BottomUpBgr(image);
  // One bit per pixel, rounded up to 4 bytes: width 16 gives 4, width 48 gives 8.
  const int mask_row = (image.width + 31) / 32 * 4;
  const std::string mask(std::size_t(mask_row) * image.height, '\0');  // all opaque
  // An icon's header counts the colour rows and the mask rows together, hence the doubled height.
  const std::string dib = InfoHeader(image.width, image.height * 2,
                                     static_cast<std::uint32_t>(pixels.size() + mask.size())) +
                          pixels + mask;
  std::string out;
  PutU16(out, 0);
  PutU16(out, 1);                                // icon
  PutU16(out, 1);                                // one image
  out += static_cast<char>(image.width & 0xFF);  // 256 is written as 0
  out += static_cast<char>(image.height & 0xFF);
  out += '\0';  // no palette
  out += '\0';
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, static_cast<std::uint32_t>(dib.size()));
  PutU32(out, 6 + 16);
  return out + dib;
}

Bitmap BitmapOf(const RgbImage& image) {
  Bitmap bitmap(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.rgb.data() + (std::size_t(y) * image.width + x) * 3;
      bitmap.SetPixel(x, y, p[2], p[1], p[0]);
    }
  }
  return bitmap;
}

}  // namespace duovex::test
