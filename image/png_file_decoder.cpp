// The libpng glue for PNG files. Unlike the icon path (png_decoder.cpp, the simplified reader),
// this one uses libpng's own transforms so that no gamma or colour chunk changes a value: the
// fingerprint is of the samples as stored.
//
// libpng reports a fatal error by calling our error function, which must not return; it jumps
// back to the one setjmp in RunGuarded, and the caller throws. RunGuarded and the step functions
// hold only trivially destructible locals, so the jump skips no destructor.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "image/flatten_on_white.h"

namespace duovex {
namespace {

struct ErrorText {
  char text[200];
};

[[noreturn]] void ExitByJump(png_structp png, png_const_charp message) {
  auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::strncpy(error->text, message ? message : "unknown error", sizeof error->text - 1);
  png_longjmp(png, 1);
}

// Warnings (unknown chunks, bad CRCs in ancillary chunks) would go to standard error.
void IgnoreWarning(png_structp, png_const_charp) {}

struct MemorySource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "file truncated");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

// Owns the read and info structs; destroying is safe whether or not creation got through.
class PngReader {
 public:
  explicit PngReader(ErrorText& error)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, ExitByJump, IgnoreWarning)) {
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  bool ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Every picture comes out as 8-bit blue, green, red, alpha: palette and grey expanded, a tRNS
// chunk turned into alpha, 16-bit samples rounded (png_set_scale_16, not the truncating
// png_set_strip_16), an opaque alpha added where the file has none. Interlaced rows are not
// put together by libpng, which would need the whole picture at four bytes a pixel: each pass's
// rows come as they are stored and go straight onto the bitmap.
void ReadInfoStep(png_structp png, png_infop info, void*) { png_read_info(png, info); }

void TransformStep(png_structp png, png_infop info, void*) {
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
}

struct RowReading {
  png_uint_32 width;
  png_uint_32 height;
  bool interlaced;
  std::uint8_t* row;  // width pixels of four bytes
  Bitmap* bitmap;
};

// The transforms work pixel by pixel, so a pass's pixel is the one a whole-picture read gives.
void ReadRowsStep(png_structp png, png_infop, void* context) {
  const auto* reading = static_cast<const RowReading*>(context);
  Bitmap& bitmap = *reading->bitmap;
  if (!reading->interlaced) {
    for (png_uint_32 y = 0; y < reading->height; ++y) {
      png_read_row(png, reading->row, nullptr);
      PutRowOnWhite(reading->row, static_cast<int>(reading->width), ChannelOrder::kBgra, bitmap,
                    static_cast<int>(y));
    }
    return;
  }
  for (int pass = 0; pass < 7; ++pass) {
    const png_uint_32 columns = PNG_PASS_COLS(reading->width, pass);
    const png_uint_32 rows = PNG_PASS_ROWS(reading->height, pass);
    if (columns == 0 || rows == 0) continue;  // libpng skips an empty pass as well
    for (png_uint_32 j = 0; j < rows; ++j) {
      png_read_row(png, reading->row, nullptr);
      std::uint8_t* out = bitmap.Row(static_cast<int>(PNG_ROW_FROM_PASS_ROW(j, pass)));
      for (png_uint_32 i = 0; i < columns; ++i) {
        const std::uint8_t* src = reading->row + std::size_t{i} * 4;
        std::uint8_t* dst = out + std::size_t{PNG_COL_FROM_PASS_COL(i, pass)} * 3;
        for (int c = 0; c < 3; ++c) dst[c] = BlendOnWhite(src[c], src[3]);
      }
    }
  }
}

// The only setjmp. Returns false when libpng gave up inside `step`.
bool RunGuarded(const PngReader& reader, void (*step)(png_structp, png_infop, void*),
                void* context) {
  if (setjmp(png_jmpbuf(reader.png()))) return false;
  step(reader.png(), reader.info(), context);
  return true;
}

}  // namespace

void DecodePng(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits) {
  ErrorText error{};
  PngReader reader(error);
  if (!reader.ok()) throw FormatError(name + ": cannot start the PNG decoder");
  auto fail = [&] { throw FormatError(name + ": damaged PNG image (" + error.text + ")"); };
  CheckPngHead(data, data.size(), name);
  MemorySource source{data.data(), data.size(), 0};
  png_set_read_fn(reader.png(), &source, ReadFromMemory);
  if (!RunGuarded(reader, ReadInfoStep, nullptr)) fail();
  const png_uint_32 width = png_get_image_width(reader.png(), reader.info());
  const png_uint_32 height = png_get_image_height(reader.png(), reader.info());
  CheckImageSize(width, height, limits, name);
  const bool interlaced = png_get_interlace_type(reader.png(), reader.info()) != PNG_INTERLACE_NONE;
  if (!RunGuarded(reader, TransformStep, nullptr)) fail();
  if (png_get_rowbytes(reader.png(), reader.info()) != std::size_t{width} * 4) {
    throw FormatError(name + ": unexpected PNG pixel layout");
  }
  std::vector<std::uint8_t> row(std::size_t{width} * 4);
  bitmap.Resize(static_cast<int>(width), static_cast<int>(height));
  RowReading reading{width, height, interlaced, row.data(), &bitmap};
  if (!RunGuarded(reader, ReadRowsStep, &reading)) fail();
}

}  // namespace duovex
