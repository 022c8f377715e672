// The libjxl glue: the whole file is handed over at once, the decoder runs to the first
// displayed frame (an animation's first frame, composed onto its canvas as libjxl shows it)
// and stops there. Orientation is left as stored, like every other format here.

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/parallel_runner.h>

#include <algorithm>
#include <cstdint>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "image/flatten_on_white.h"

namespace duovex {
namespace {

[[noreturn]] void Fail(const std::string& name, const char* why) {
  throw FormatError(name + ": damaged JPEG XL image (" + why + ")");
}

// libjxl's pixels (grey or red, green and blue, with alpha or not, 8 or 16 bits a sample) go
// into the bitmap's own storage, sized for whichever is larger, and are flattened there: pixel
// i moves from byte i * size to byte 3i. Pixels larger than three bytes go first to last, each
// read before its three bytes cover pixels already done; smaller ones last to first.
std::size_t PixelBytes(const JxlPixelFormat& format) {
  return format.num_channels * (format.data_type == JXL_TYPE_UINT16 ? 2u : 1u);
}

std::uint8_t* PixelStorage(const JxlBasicInfo& info, const JxlPixelFormat& format, Bitmap& bitmap) {
  const std::uint64_t bytes = std::max<std::uint64_t>(PixelBytes(format), 3);
  bitmap.Resize(0, 0);
  bitmap.Resize(static_cast<int>(info.xsize),
                static_cast<int>((std::uint64_t{info.ysize} * bytes + 2) / 3));
  return bitmap.Row(0);
}

void FlattenInPlace(const JxlBasicInfo& info, const JxlPixelFormat& format, Bitmap& bitmap) {
  const bool wide = format.data_type == JXL_TYPE_UINT16;
  const std::size_t channels = format.num_channels;
  const bool grey = channels <= 2;
  const bool with_alpha = channels == 2 || channels == 4;
  const std::size_t size = PixelBytes(format);
  std::uint8_t* pixels = bitmap.Row(0);
  auto flatten = [&](std::size_t i) {
    const std::uint8_t* src = pixels + i * size;
    auto sample = [&](std::size_t c) -> std::uint8_t {
      if (!wide) return src[c];
      return NarrowSample(static_cast<std::uint32_t>(src[2 * c] | src[2 * c + 1] << 8), 65535);
    };
    const std::uint8_t red = sample(0);
    const std::uint8_t green = grey ? red : sample(1);
    const std::uint8_t blue = grey ? red : sample(2);
    const std::uint8_t alpha = with_alpha ? sample(channels - 1) : 0xFF;
    std::uint8_t* dst = pixels + i * 3;
    dst[0] = BlendOnWhite(blue, alpha);
    dst[1] = BlendOnWhite(green, alpha);
    dst[2] = BlendOnWhite(red, alpha);
  };
  const std::size_t count = std::size_t{info.xsize} * info.ysize;
  if (size >= 3) {
    for (std::size_t i = 0; i < count; ++i) flatten(i);
  } else {
    for (std::size_t i = count; i-- > 0;) flatten(i);
  }
  bitmap.SetHeight(static_cast<int>(info.ysize));
}

// libjxl's work, counted in the tasks it hands to its runner (a group of the picture, or a row,
// in one stage), all run here on the calling thread. One picture takes a few tasks a row and a
// group; every layer hidden before the first shown frame, decoded and blended onto the canvas,
// takes about as many again, and past the bound the decoding stops.
struct TaskCount {
  std::uint64_t done = 0;
  std::uint64_t bound = UINT64_MAX;
};

JxlParallelRetCode CountingRunner(void* runner_opaque, void* jpegxl_opaque, JxlParallelRunInit init,
                                  JxlParallelRunFunction run, std::uint32_t start_range,
                                  std::uint32_t end_range) {
  auto* count = static_cast<TaskCount*>(runner_opaque);
  if (const JxlParallelRetCode status = init(jpegxl_opaque, 1); status != 0) return status;
  count->done += end_range - start_range;
  if (count->done > count->bound) return JXL_PARALLEL_RET_RUNNER_ERROR;
  for (std::uint32_t i = start_range; i < end_range; ++i) run(jpegxl_opaque, i, 0);
  return 0;
}

// The groups of 256 x 256 pixels and the rows of a picture: what its tasks are counted in.
std::uint64_t TaskUnitsOf(const JxlBasicInfo& info) {
  const std::uint64_t groups =
      ((std::uint64_t{info.xsize} + 255) / 256) * ((std::uint64_t{info.ysize} + 255) / 256);
  return groups + info.ysize;
}

// Tasks a unit may take before the first shown frame: a plain picture takes two or three, a
// picture with a few hidden layers a few times that, a hundred layers far more.
constexpr std::uint64_t kTasksPerUnit = 24;

}  // namespace

void DecodeJxl(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits) {
  auto fail = [&name](const char* why) { Fail(name, why); };
  CheckJxlHead(data, data.size(), name);
  JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  if (!decoder) throw FormatError(name + ": cannot start the JPEG XL decoder");
  JxlDecoder* dec = decoder.get();
  TaskCount tasks;
  if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetParallelRunner(dec, CountingRunner, &tasks) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS) {
    fail("decoder refused its settings");
  }
  JxlDecoderCloseInput(dec);

  JxlBasicInfo info{};
  JxlPixelFormat format{};
  for (;;) {
    switch (JxlDecoderProcessInput(dec)) {
      case JXL_DEC_BASIC_INFO: {
        if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) fail("bad header");
        CheckImageSize(info.xsize, info.ysize, limits, name);
        tasks.bound = kTasksPerUnit * TaskUnitsOf(info);
        // Grey pictures come as grey, colour ones as red, green and blue, each with its alpha
        // when the file has one.
        format = {.num_channels = info.num_color_channels + (info.alpha_bits > 0 ? 1u : 0u),
                  .data_type = info.bits_per_sample > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                  .endianness = JXL_LITTLE_ENDIAN,
                  .align = 0};
        ReserveDecodeBytes(
            std::int64_t{info.xsize} * info.ysize *
                static_cast<std::int64_t>(std::max<std::size_t>(PixelBytes(format), 3)),
            limits, name);
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(dec, &format, &size) != JXL_DEC_SUCCESS ||
            size != std::size_t{info.xsize} * info.ysize * PixelBytes(format)) {
          fail("bad pixel format");
        }
        if (JxlDecoderSetImageOutBuffer(dec, &format, PixelStorage(info, format, bitmap), size) !=
            JXL_DEC_SUCCESS) {
          fail("bad pixel format");
        }
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        FlattenInPlace(info, format, bitmap);
        return;  // the first frame is all we take
      case JXL_DEC_NEED_MORE_INPUT: Fail(name, "file truncated");
      case JXL_DEC_SUCCESS: Fail(name, "no picture");
      case JXL_DEC_ERROR:
        if (tasks.done > tasks.bound) {
          throw FormatError(name +
                            ": JPEG XL image takes too long to decode (layers before "
                            "its first frame)");
        }
        Fail(name, "bitstream error");
      default: Fail(name, "unexpected decoder state");
    }
  }
}

}  // namespace duovex
