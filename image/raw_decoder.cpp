#include "image/raw_decoder.h"

#include <libraw.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/content_digest.h"
#include "core/error.h"
#include "core/regular_file.h"
#include "image/pixel_budget.h"

namespace duovex {
namespace {

// LibRaw's default handlers print to standard error; a scan's terminal is not theirs. What
// went wrong reaches the caller through the return codes, and a read past the end or damaged
// samples (which LibRaw reads as zeros and goes on) through the flag this handler sets.
void NoteDataError(void* data, const char* /*file*/, const int /*offset*/) {
  *static_cast<bool*>(data) = true;
}
void IgnoreMemoryError(void* /*data*/, const char* /*file*/, const char* /*where*/) {}

// Sensor bytes a half-size development holds at its peak: the 16-bit samples, the image of
// four 16-bit channels at a quarter of the samples, and the 8-bit result.
constexpr std::int64_t kDevelopmentBytesPerSample = 5;

class RawHandle {
 public:
  RawHandle()
      : data_(libraw_init(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK)) {
    if (data_ == nullptr) throw std::bad_alloc();
    libraw_set_dataerror_handler(data_, NoteDataError, &data_error_);
    libraw_set_memerror_handler(data_, IgnoreMemoryError, nullptr);
  }
  ~RawHandle() { libraw_close(data_); }
  RawHandle(const RawHandle&) = delete;
  RawHandle& operator=(const RawHandle&) = delete;

  libraw_data_t* get() const { return data_; }
  libraw_data_t* operator->() const { return data_; }
  // Whether LibRaw met data it could not read since the file was opened.
  bool data_error() const { return data_error_; }
  // Where the preview starts in the file. LibRaw reads it without checking that the file holds
  // all of it, and leaves what lies past the end unwritten.
  std::int64_t preview_offset() const {
    return static_cast<LibRaw*>(data_->parent_class)
        ->get_internal_data_pointer()
        ->internal_data.toffset;
  }

 private:
  libraw_data_t* data_;
  bool data_error_ = false;
};

struct ProcessedImageFree {
  void operator()(libraw_processed_image_t* image) const { libraw_dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageFree>;

// Turns a LibRaw return code into our errors.
void Require(int code, const std::string& name, const char* step) {
  if (code == LIBRAW_SUCCESS) return;
  if (code == LIBRAW_UNSUFFICIENT_MEMORY) throw std::bad_alloc();
  if (code == LIBRAW_FILE_UNSUPPORTED) {
    throw FormatError(name + ": not a RAW picture of a known camera or format");
  }
  if (code == LIBRAW_IO_ERROR) {
    throw FormatError(name + ": RAW picture is cut short or damaged (" + step + ")");
  }
  throw FormatError(name + ": RAW picture cannot be read (" + step + ": " + libraw_strerror(code) +
                    ")");
}

// Opens `data` (which LibRaw reads in place and never writes) and checks the sensor's size.
void CheckSensorSize(const RawHandle& raw, const std::string& name, const ImageLimits& limits) {
  ImageLimits unreserved = limits;
  unreserved.reservation = nullptr;
  CheckImageSize(raw->sizes.raw_width, raw->sizes.raw_height, unreserved, name);
}

void Open(RawHandle& raw, std::span<const std::uint8_t> data, const std::string& name,
          const ImageLimits& limits) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the buffer is only read
  Require(libraw_open_buffer(raw.get(), const_cast<std::uint8_t*>(data.data()), data.size()), name,
          "header");
  CheckSensorSize(raw, name, limits);
}

// Opens the file `file` holds open through its descriptor, so LibRaw reads only the headers and
// the picture it is asked for (a RAW's sensor data is most of it) from the very file checked.
void Open(RawHandle& raw, const RegularFile& file, const ImageLimits& limits) {
  const std::string through = "/proc/self/fd/" + std::to_string(file.descriptor());
  Require(libraw_open_file(raw.get(), through.c_str()), file.path(), "header");
  CheckSensorSize(raw, file.path(), limits);
}

bool UnpackLargePreview(RawHandle& raw, std::int64_t file_size, const std::string& name) {
  const libraw_thumbnail_t& thumb = raw->thumbnail;
  if (thumb.tlength == 0 || std::max(thumb.twidth, thumb.theight) < kMinRawPreviewSide) {
    return false;
  }
  const std::int64_t offset = raw.preview_offset();
  if (offset < 0 || offset + std::int64_t{thumb.tlength} > file_size) {
    throw FormatError(name + ": RAW picture is cut short or damaged (preview)");
  }
  const int code = libraw_unpack_thumb(raw.get());
  if (code == LIBRAW_UNSUFFICIENT_MEMORY) throw std::bad_alloc();
  return code == LIBRAW_SUCCESS && thumb.tformat == LIBRAW_THUMBNAIL_JPEG &&
         thumb.thumb != nullptr && thumb.tlength > 0;
}

std::span<const std::uint8_t> PreviewBytes(const RawHandle& raw) {
  const libraw_thumbnail_t& thumb = raw->thumbnail;
  return {reinterpret_cast<const std::uint8_t*>(thumb.thumb), thumb.tlength};
}

std::string Make(const RawHandle& raw) {
  return {raw->idata.make, strnlen(raw->idata.make, sizeof raw->idata.make)};
}

std::string Model(const RawHandle& raw) {
  return {raw->idata.model, strnlen(raw->idata.model, sizeof raw->idata.model)};
}

std::string Camera(const RawHandle& raw) {
  const std::string make = Make(raw);
  const std::string model = Model(raw);
  return make.empty() ? model : model.empty() ? make : make + " " + model;
}

void Develop(RawHandle& raw, const std::string& name, Bitmap& bitmap, const ImageLimits& limits) {
  const std::int64_t samples = std::int64_t{raw->sizes.raw_width} * raw->sizes.raw_height;
  if (limits.reservation != nullptr) {
    limits.reservation->Reserve(samples * kDevelopmentBytesPerSample);
  }
  libraw_output_params_t& params = raw->params;
  params.half_size = 1;
  params.use_camera_wb = 1;
  params.output_color = 1;  // sRGB
  params.output_bps = 8;
  params.user_flip = 0;  // as stored, like the preview and every other format
  Require(libraw_unpack(raw.get()), name, "sensor data");
  if (raw.data_error())
    throw FormatError(name + ": RAW picture's sensor data is cut short or damaged");
  Require(libraw_dcraw_process(raw.get()), name, "development");
  int code = LIBRAW_SUCCESS;
  const ProcessedImage image(libraw_dcraw_make_mem_image(raw.get(), &code));
  Require(code, name, "development");
  if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->colors != 3 || image->bits != 8) {
    throw FormatError(name + ": RAW picture's development gave no 8-bit colour picture");
  }
  const int width = image->width;
  const int height = image->height;
  ImageLimits unreserved = limits;
  unreserved.reservation = nullptr;
  CheckImageSize(width, height, unreserved, name);
  if (image->data_size < static_cast<unsigned>(width) * static_cast<unsigned>(height) * 3U) {
    throw FormatError(name + ": RAW picture's development is cut short");
  }
  bitmap.Resize(width, height);
  const std::uint8_t* source = image->data;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.Row(y);
    for (int x = 0; x < width; ++x, source += 3, row += 3) {
      row[0] = source[2];
      row[1] = source[1];
      row[2] = source[0];
    }
  }
}

}  // namespace

const char* RawSourceName(RawSource source) {
  return source == RawSource::kEmbeddedPreview ? "embedded preview" : "half-size development";
}

RawFacts InspectRaw(std::span<const std::uint8_t> data, const std::string& name,
                    const ImageLimits& limits) {
  RawHandle raw;
  Open(raw, data, name, limits);
  const bool preview = UnpackLargePreview(raw, static_cast<std::int64_t>(data.size()), name);
  return {.source = preview ? RawSource::kEmbeddedPreview : RawSource::kHalfSizeDevelopment,
          .sensor_width = raw->sizes.raw_width,
          .sensor_height = raw->sizes.raw_height,
          .camera = Camera(raw),
          .make = Make(raw),
          .model = Model(raw),
          .capture_time = static_cast<std::int64_t>(raw->other.timestamp)};
}

void DecodeRaw(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits, const JpegScaleChooser& choose_scale) {
  RawHandle raw;
  Open(raw, data, name, limits);
  if (UnpackLargePreview(raw, static_cast<std::int64_t>(data.size()), name)) {
    DecodeJpeg(PreviewBytes(raw), name, bitmap, limits, choose_scale);
  } else {
    Develop(raw, name, bitmap, limits);
  }
}

namespace {

// Checks the file, takes its digest when asked, and opens it for LibRaw.
void OpenFile(RegularFile& file, RawHandle& raw, const ImageLimits& limits) {
  if (file.size() == 0) throw FormatError(file.path() + ": empty file");
  if (limits.content_digest != nullptr) {
    // The digest of every byte, in pieces through one small buffer: the decoding itself reads
    // far less of the file. LibRaw's own open of the descriptor starts at the beginning.
    DigestStream digest;
    std::vector<std::uint8_t> piece(std::size_t{1} << 20);
    while (const std::size_t got = file.ReadSome(piece.data(), piece.size())) {
      digest.Update(piece.data(), got);
    }
    *limits.content_digest = digest.Finish();
  }
  Open(raw, file, limits);
}

}  // namespace

void DecodeRawFile(const std::string& path, Bitmap& bitmap, const ImageLimits& limits,
                   const JpegScaleChooser& choose_scale) {
  RegularFile file(path);
  RawHandle raw;
  OpenFile(file, raw, limits);
  if (UnpackLargePreview(raw, file.size(), path)) {
    DecodeJpeg(PreviewBytes(raw), path, bitmap, limits, choose_scale);
  } else {
    Develop(raw, path, bitmap, limits);
  }
}

RawFacts InspectRawFileCamera(const std::string& path) {
  RegularFile file(path);
  if (file.size() == 0) throw FormatError(path + ": empty file");
  RawHandle raw;
  Open(raw, file, {});
  return {.camera = Camera(raw),
          .make = Make(raw),
          .model = Model(raw),
          .capture_time = static_cast<std::int64_t>(raw->other.timestamp)};
}

bool DecodeRawFileRows(const std::string& path, PixelRowSink& sink, const ImageLimits& limits) {
  RegularFile file(path);
  RawHandle raw;
  OpenFile(file, raw, limits);
  if (!UnpackLargePreview(raw, file.size(), path)) return false;
  DecodeJpegRows(PreviewBytes(raw), path, sink, limits);
  return true;
}

}  // namespace duovex
