// The libtiff glue. The file is read from memory through client procedures; errors and warnings
// go to handlers of this one handle (never to libtiff's process-wide ones), so the message that
// names the fault ends up in our exception. libtiff's RGBA reader does the conversions: every
// photometric (grey, palette, RGB, CMYK, YCbCr), every sample width, 16-bit samples rounded
// to 8 bits, and unassociated alpha premultiplied with rounding. Premultiplied p plus
// (255 - alpha) is then the icon rule's blend on white to the last bit.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "image/flatten_on_white.h"

namespace duovex {
namespace {

// The largest single allocation libtiff may make for strips and tiles.
constexpr tmsize_t kMaxTiffAllocation = 1'700'000'000;

struct MemoryFile {
  const std::uint8_t* data;
  toff_t size;
  toff_t at;
  std::string error;  // the first error libtiff reported
  int errors = 0;     // how many it reported
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (count <= 0 || file->at >= file->size) return 0;
  const toff_t left = file->size - file->at;
  const toff_t n = std::min<toff_t>(left, static_cast<toff_t>(count));
  std::memcpy(out, file->data + file->at, n);
  file->at += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = file->at;
  if (whence == SEEK_END) base = file->size;
  // Offsets beyond the end are allowed, as for a file; reads there return nothing.
  file->at = base + offset;
  return file->at;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }

int KeepFirstError(TIFF*, void* user_data, const char* module, const char* format,
                   va_list arguments) {
  auto* file = static_cast<MemoryFile*>(user_data);
  ++file->errors;
  if (file->error.empty()) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, arguments);
    file->error = module != nullptr && *module ? std::string(module) + ": " + text : text;
  }
  return 1;  // handled: nothing reaches standard error
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TiffDeleter {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Owns the state of libtiff's RGBA reader; ending is safe whether or not Begin got through.
class RgbaReader {
 public:
  RgbaReader() = default;
  ~RgbaReader() {
    if (begun_) TIFFRGBAImageEnd(&image_);
  }
  RgbaReader(const RgbaReader&) = delete;
  RgbaReader& operator=(const RgbaReader&) = delete;
  bool Begin(TIFF* tiff, char (&message)[1024]) {
    // Stop at the first strip or tile that fails: the reader would otherwise go on and leave
    // the rows of a truncated file as it found them, a picture that does not exist.
    begun_ = TIFFRGBAImageBegin(&image_, tiff, 1, message) != 0;
    return begun_;
  }
  TIFFRGBAImage& get() { return image_; }

 private:
  TIFFRGBAImage image_{};
  bool begun_ = false;
};

std::uint16_t Field16(TIFF* tiff, ttag_t tag) {
  std::uint16_t value = 0;
  TIFFGetFieldDefaulted(tiff, tag, &value);
  return value;
}

std::uint32_t Field32(TIFF* tiff, ttag_t tag) {
  std::uint32_t value = 0;
  TIFFGetFieldDefaulted(tiff, tag, &value);
  return value;
}

// libtiff's RGBA reader narrows 16-bit grey by taking the high byte, which truncates; plain
// 16-bit grey files in strips are therefore read row by row here and rounded like every other
// 16-bit sample. Returns false for any other layout, which the RGBA reader takes.
bool ReadGrey16(TIFF* tiff, std::uint32_t width, std::uint32_t height, Bitmap& bitmap,
                bool& damaged) {
  const std::uint16_t photometric = Field16(tiff, TIFFTAG_PHOTOMETRIC);
  if (Field16(tiff, TIFFTAG_BITSPERSAMPLE) != 16 || Field16(tiff, TIFFTAG_SAMPLESPERPIXEL) != 1 ||
      Field16(tiff, TIFFTAG_SAMPLEFORMAT) != SAMPLEFORMAT_UINT || TIFFIsTiled(tiff) ||
      (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE)) {
    return false;
  }
  const tmsize_t line_size = TIFFScanlineSize(tiff);
  if (line_size < static_cast<tmsize_t>(std::size_t{width} * 2)) {
    damaged = true;
    return true;
  }
  std::vector<std::uint16_t> line(static_cast<std::size_t>(line_size) / 2 + 1);
  bitmap.Resize(static_cast<int>(width), static_cast<int>(height));
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) {
      damaged = true;
      return true;
    }
    std::uint8_t* dst = bitmap.Row(static_cast<int>(y));
    for (std::uint32_t x = 0; x < width; ++x, dst += 3) {
      std::uint8_t value = NarrowSample(line[x], 65535);
      if (photometric == PHOTOMETRIC_MINISWHITE) value = static_cast<std::uint8_t>(255 - value);
      dst[0] = dst[1] = dst[2] = value;
    }
  }
  return true;
}

// How far each compression can shrink the rows at best, or 0 where no bound is known here (the
// fax codings, JPEG and the rest): uncompressed data is as large as its rows, PackBits codes a
// run of 128 bytes in two, LZW at best 4096 bytes in one 9-bit code, deflate 258 bytes in two
// codes of a bit each.
std::uint64_t BestRatio(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 3641;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    default: return 0;
  }
}

// Every strip or tile the picture needs lies inside the file and holds data, and together they
// are not too few bytes for their rows: checked before anything as large as the picture is
// allocated, so a header without its data costs nothing.
void CheckStripsInFile(TIFF* tiff, std::uint64_t file_size, const std::string& name) {
  const std::uint16_t compression = Field16(tiff, TIFFTAG_COMPRESSION);
  // Old-style JPEG may keep its data outside the strips, which libtiff then finds itself.
  if (compression == COMPRESSION_OJPEG) return;
  const bool tiled = TIFFIsTiled(tiff) != 0;
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  std::uint64_t stored = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
    const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
    if (bytes == 0 || offset > file_size || bytes > file_size - offset) {
      throw FormatError(name + ": damaged TIFF image (" + (tiled ? "tile " : "strip ") +
                        std::to_string(i) + " lies outside the file)");
    }
    stored += bytes;
  }
  const std::uint64_t ratio = BestRatio(compression);
  if (ratio == 0) return;
  const std::uint64_t rows =
      tiled ? std::uint64_t{count} * static_cast<std::uint64_t>(TIFFTileSize64(tiff))
            : static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) *
                  Field32(tiff, TIFFTAG_IMAGELENGTH) *
                  (Field16(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE
                       ? Field16(tiff, TIFFTAG_SAMPLESPERPIXEL)
                       : 1u);
  if (stored < rows / ratio) {
    throw FormatError(name + ": TIFF file too short for its picture size (" +
                      std::to_string(stored) + " bytes of data for " + std::to_string(rows) +
                      " bytes of rows)");
  }
}

// What libtiff's RGBA reader holds beside the picture: one strip or tile of decoded samples
// (one of each plane when planes are stored apart).
std::int64_t ReaderBufferBytes(TIFF* tiff) {
  const std::int64_t one = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
  const bool separate = Field16(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;
  return one * (separate ? Field16(tiff, TIFFTAG_SAMPLESPERPIXEL) : 1);
}

// The raster of one band of rows, in whole strips or rows of tiles: about this many bytes.
constexpr std::uint64_t kBandBytes = 1 << 20;

// How many rows libtiff's RGBA reader is asked for at a time: whole strips or rows of tiles,
// so that each call reads each strip or tile once, as one call for the whole picture would.
// The height when the picture has a single strip (or no row count).
std::uint32_t BandRows(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t unit =
      Field32(tiff, TIFFIsTiled(tiff) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP);
  if (unit == 0 || unit >= height) return height;
  const std::uint64_t units =
      std::max<std::uint64_t>(1, kBandBytes / (std::uint64_t{unit} * width * 4));
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(height, unit * units));
}

// A pixel of the RGBA reader (premultiplied) onto white: its samples plus what the alpha
// leaves uncovered.
void PutOnWhite(std::uint32_t pixel, std::uint8_t* dst) {
  const unsigned white = 255 - TIFFGetA(pixel);
  dst[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(pixel) + white));
  dst[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(pixel) + white));
  dst[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(pixel) + white));
}

}  // namespace

void DecodeTiff(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits) {
  CheckTiffHead(data, data.size(), name);
  MemoryFile file{data.data(), data.size(), 0, {}};
  auto fail = [&](const std::string& why) {
    throw FormatError(name + ": damaged TIFF image (" + (file.error.empty() ? why : file.error) +
                      ")");
  };
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) throw FormatError(name + ": cannot start the TIFF decoder");
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepFirstError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
  // "m": no memory mapping; our procedures serve the bytes already read.
  std::unique_ptr<TIFF, TiffDeleter> tiff(
      TIFFClientOpenExt(name.c_str(), "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                        SizeProc, nullptr, nullptr, options.get()));
  if (!tiff) fail("not a TIFF file");

  // The first page only; later directories are never read.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
    fail("no image size");
  }
  // The data's place and amount first, so that a header without its data reserves nothing.
  CheckStripsInFile(tiff.get(), data.size(), name);
  CheckImageSize(width, height, limits, name);
  // Errors about the directory that libtiff got past are not judged here; one while the pixels
  // are read means rows are missing.
  const int errors_before_pixels = file.errors;
  bool damaged = false;
  if (ReadGrey16(tiff.get(), width, height, bitmap, damaged)) {
    if (damaged || file.errors > errors_before_pixels) fail("cannot decode the picture");
    return;
  }
  char message[1024] = {};
  RgbaReader reader;
  if (!reader.Begin(tiff.get(), message)) fail(message);
  TIFFRGBAImage& image = reader.get();
  // The reader would flip rows to honour the Orientation tag; asking for the file's own
  // orientation keeps the rows as stored, like every other format here.
  image.req_orientation = image.orientation;
  const std::int64_t area = std::int64_t{width} * height;
  const std::int64_t strip = ReaderBufferBytes(tiff.get());
  // A strip or tile larger than the picture itself counts against the limit as well.
  const std::int64_t oversized = strip > area * 3 ? strip : 0;
  const std::uint32_t band = BandRows(tiff.get(), width, height);
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  // Some decoders report data that ran out (a strip cut short, one past the end of the file)
  // and still return success; any error reported means rows are missing.
  auto read = [&](std::uint32_t* raster, std::uint32_t first_row, std::uint32_t rows) {
    image.row_offset = static_cast<int>(first_row);
    if (!TIFFRGBAImageGet(&image, raster, width, rows) || file.errors > errors_before_pixels) {
      fail("cannot decode the picture");
    }
  };
  if (std::uint64_t{band} * 4 >= height) {
    // Few strips: the whole raster, four bytes a pixel, in the bitmap's own storage, then
    // flattened in place (pixel i moves from byte 4i to byte 3i, read before it is written).
    ReserveDecodeBytes(area * 4 + oversized, limits, name, strip);
    std::uint8_t* pixels = FourBytePixels(bitmap, w, h);
    read(reinterpret_cast<std::uint32_t*>(pixels), 0, height);
    for (std::size_t i = 0; i < static_cast<std::size_t>(area); ++i) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, pixels + 4 * i, 4);
      PutOnWhite(pixel, pixels + 3 * i);
    }
    bitmap.SetHeight(h);
    return;
  }
  // Many strips: the bitmap, and the raster of one band at a time.
  ReserveDecodeBytes(area * 3 + oversized, limits, name, std::int64_t{band} * width * 4 + strip);
  bitmap.Resize(w, h);
  std::vector<std::uint32_t> raster(std::size_t{band} * width);
  for (std::uint32_t first = 0; first < height; first += band) {
    const std::uint32_t rows = std::min(band, height - first);
    read(raster.data(), first, rows);
    for (std::uint32_t y = 0; y < rows; ++y) {
      const std::uint32_t* src = raster.data() + std::size_t{y} * width;
      std::uint8_t* dst = bitmap.Row(static_cast<int>(first + y));
      for (std::uint32_t x = 0; x < width; ++x, dst += 3) PutOnWhite(src[x], dst);
    }
  }
}

}  // namespace duovex
