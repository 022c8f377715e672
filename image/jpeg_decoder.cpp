// The libjpeg glue. libjpeg reports a fatal error by calling error_exit, whose default ends
// the process; ours jumps back to the one setjmp in RunGuarded, and the caller throws. Every
// frame between that setjmp and the jump (RunGuarded, the step functions, libjpeg's own) holds
// only trivially destructible locals, so the jump skips no destructor.
//
// A truncated file is not an error to libjpeg: its memory source warns, feeds a fake end
// marker and the missing part of the picture decodes as flat grey. A fingerprint of invented
// pixels would be a wrong result, so the warning that the coded data ran out before the
// picture was complete fails the decoding. A file that lacks only its final end marker
// passes: libjpeg warns that the file ended, but no pixel was invented.

#include "image/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/error.h"
#include "image/jpeg_head.h"
#include "image/pixel_budget.h"

namespace duovex {
namespace {

// Enough for the coefficient buffer of a progressive picture of about 170 megapixels at
// full colour resolution; a larger one is refused instead of exhausting memory.
constexpr long kMaxMemoryToUse = 1L << 30;
// Progressive files normally have about ten scans; thousands of tiny ones are a known way to
// make a small file take minutes to decode.
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  bool too_many_scans;
  bool data_ran_out;
};

[[noreturn]] void ExitByJump(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings would go to standard error; we keep quiet but note the one that means the coded
// data ended before the picture did (Huffman coding; arithmetic-coded data has no such
// warning, only that the file ended).
void NoteMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  const int code = errors->pub.msg_code;
  const bool arithmetic = reinterpret_cast<j_decompress_ptr>(cinfo)->arith_code;
  if (code == JWRN_HIT_MARKER || (code == JWRN_JPEG_EOF && arithmetic)) {
    errors->data_ran_out = true;
  }
}

void LimitScans(j_common_ptr cinfo) {
  const auto* decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompressor->input_scan_number > kMaxScans) {
    reinterpret_cast<ErrorManager*>(cinfo->err)->too_many_scans = true;
    ExitByJump(cinfo);
  }
}

// Owns the decompressor; destroying it is safe whether or not creation got through.
class Decompressor {
 public:
  Decompressor() {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ExitByJump;
    errors.pub.emit_message = NoteMessage;
    progress.progress_monitor = LimitScans;
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  std::string LastError() {
    if (errors.too_many_scans) return "too many scans";
    if (errors.data_ran_out) return "premature end of data";
    char text[JMSG_LENGTH_MAX] = {};
    errors.pub.format_message(reinterpret_cast<j_common_ptr>(&cinfo), text);
    return text;
  }

  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
};

struct Input {
  const unsigned char* data;
  unsigned long size;
};

void OpenStep(j_decompress_ptr cinfo, void* context) {
  const auto* input = static_cast<const Input*>(context);
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxMemoryToUse;
  jpeg_mem_src(cinfo, input->data, input->size);
  jpeg_read_header(cinfo, TRUE);
}

void StartStep(j_decompress_ptr cinfo, void*) { jpeg_start_decompress(cinfo); }

void ReadRowStep(j_decompress_ptr cinfo, void* context) {
  JSAMPROW row = static_cast<JSAMPROW>(context);
  if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
    // Only a suspending source returns no row; ours never suspends, but never loop on it.
    ERREXIT(cinfo, JERR_INPUT_EMPTY);
  }
}

// The only setjmp. Returns false when libjpeg gave up inside `step`.
bool RunGuarded(Decompressor& decompressor, void (*step)(j_decompress_ptr, void*), void* context) {
  if (setjmp(decompressor.errors.jump)) return false;
  step(&decompressor.cinfo, context);
  return true;
}

std::uint8_t Product(int a, int b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

// CMYK to blue, green, red. Files with an Adobe marker store the inks inverted (as editors
// and cameras write them: 255 means no ink); others store them plainly.
void ConvertCmykRow(const std::uint8_t* cmyk, int width, bool inverted, std::uint8_t* bgr) {
  for (int x = 0; x < width; ++x) {
    int c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgr[3 * x] = Product(y, k);
    bgr[3 * x + 1] = Product(m, k);
    bgr[3 * x + 2] = Product(c, k);
  }
}

// Fills a bitmap: each row is decoded straight into its place. Its reservation is the whole
// picture, made by CheckImageSize, so ReservedBytes is never asked.
class BitmapRows final : public PixelRowSink {
 public:
  explicit BitmapRows(Bitmap& bitmap) : bitmap_(bitmap) {}
  std::int64_t ReservedBytes(int, int, std::int64_t) const override { return 0; }
  void Begin(int width, int height) override { bitmap_.Resize(width, height); }
  std::uint8_t* RowBuffer(int y) override { return bitmap_.Row(y); }
  void EndRow(int) override {}

 private:
  Bitmap& bitmap_;
};

// Both entry points. With `sink_reserves` the sink says what to reserve of the pixel budget;
// otherwise CheckImageSize reserves the whole picture.
void Decode(std::span<const std::uint8_t> data, const std::string& name, PixelRowSink& sink,
            bool sink_reserves, const ImageLimits& limits, const JpegScaleChooser& choose_scale) {
  Decompressor decompressor;
  jpeg_decompress_struct& cinfo = decompressor.cinfo;
  auto fail = [&] {
    throw FormatError(name + ": damaged JPEG image (" + decompressor.LastError() + ")");
  };
  Input input{data.data(), static_cast<unsigned long>(data.size())};
  if (!RunGuarded(decompressor, OpenStep, &input)) fail();
  cinfo.progress = &decompressor.progress;
  if (sink_reserves) {
    ImageLimits size_limits = limits;
    size_limits.reservation = nullptr;
    CheckImageSize(cinfo.image_width, cinfo.image_height, size_limits, name);
  } else {
    CheckImageSize(cinfo.image_width, cinfo.image_height, limits, name);
  }
  std::array<JpegComponent, MAX_COMPONENTS> components{};
  const int component_count = std::clamp(cinfo.num_components, 0, MAX_COMPONENTS);
  for (int i = 0; i < component_count; ++i) {
    components[i] = {cinfo.comp_info[i].h_samp_factor, cinfo.comp_info[i].v_samp_factor};
  }
  RequireJpegDataBytes(
      {.marker = 0xC0 | (cinfo.arith_code ? 0x08 : 0) | (cinfo.progressive_mode ? 0x02 : 0),
       .width = cinfo.image_width,
       .height = cinfo.image_height,
       .components = std::span(components.data(), component_count)},
      data.size(), name);
  if (sink_reserves && limits.reservation != nullptr) {
    // A progressive picture's coefficients (two bytes per sample) stay with libjpeg until the
    // last scan; counted as the 24-bit picture they are close to. A sequential one holds a
    // few rows only.
    const std::int64_t area = std::int64_t{cinfo.image_width} * cinfo.image_height;
    const std::int64_t decoder_bytes = cinfo.progressive_mode ? area * 3 : 0;
    limits.reservation->Reserve(sink.ReservedBytes(
        static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), decoder_bytes));
  }

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  if (choose_scale) {
    cinfo.scale_num = 1;
    cinfo.scale_denom =
        choose_scale(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
  }
  if (!RunGuarded(decompressor, StartStep, nullptr) || decompressor.errors.data_ran_out) fail();
  if (cinfo.output_components != (cmyk ? 4 : 3)) {
    throw FormatError(name + ": unexpected JPEG colour layout");
  }
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  sink.Begin(width, height);
  std::vector<std::uint8_t> cmyk_row(cmyk ? static_cast<std::size_t>(width) * 4 : 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* bgr = sink.RowBuffer(y);
    void* row = cmyk ? cmyk_row.data() : bgr;
    if (!RunGuarded(decompressor, ReadRowStep, row) || decompressor.errors.data_ran_out) fail();
    if (cmyk) ConvertCmykRow(cmyk_row.data(), width, cinfo.saw_Adobe_marker, bgr);
    sink.EndRow(y);
  }
}

}  // namespace

void DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits, const JpegScaleChooser& choose_scale) {
  BitmapRows rows(bitmap);
  Decode(data, name, rows, false, limits, choose_scale);
}

void DecodeJpegRows(std::span<const std::uint8_t> data, const std::string& name, PixelRowSink& sink,
                    const ImageLimits& limits) {
  Decode(data, name, sink, true, limits, {});
}

}  // namespace duovex
