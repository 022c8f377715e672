// The libjxl glue: the whole file is handed over at once, the decoder runs to the first
// displayed frame (an animation's first frame, composed onto its canvas as libjxl shows it)
// and stops there. Orientation is left as stored, like every other format here.

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>

#include <vector>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/flatten_on_white.h"

namespace duovex {
namespace {

[[noreturn]] void Fail(const std::string& name, const char* why) {
  throw FormatError(name + ": damaged JPEG XL image (" + why + ")");
}

// Grey and alpha, or red, green, blue and alpha, 8 or 16 bits a sample, onto the bitmap.
void PutPixels(const std::vector<std::uint8_t>& pixels, const JxlBasicInfo& info,
               const JxlPixelFormat& format, const std::string& name, Bitmap& bitmap) {
  const int width = static_cast<int>(info.xsize);
  const int height = static_cast<int>(info.ysize);
  const bool wide = format.data_type == JXL_TYPE_UINT16;
  const std::size_t channels = format.num_channels;
  const std::size_t stride = std::size_t{info.xsize} * channels * (wide ? 2 : 1);
  if (pixels.size() < stride * info.ysize) Fail(name, "short pixel buffer");
  bitmap.Resize(width, height);
  std::vector<std::uint8_t> row(std::size_t{info.xsize} * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = pixels.data() + stride * static_cast<unsigned>(y);
    auto sample = [&](std::size_t i) -> std::uint8_t {
      if (!wide) return src[i];
      return NarrowSample(static_cast<std::uint32_t>(src[2 * i] | src[2 * i + 1] << 8), 65535);
    };
    for (std::size_t x = 0; x < info.xsize; ++x) {
      const std::size_t at = x * channels;
      std::uint8_t* out = row.data() + x * 4;
      if (channels == 2) {
        out[0] = out[1] = out[2] = sample(at);
        out[3] = sample(at + 1);
      } else {
        for (std::size_t c = 0; c < 4; ++c) out[c] = sample(at + c);
      }
    }
    PutRowOnWhite(row.data(), width, ChannelOrder::kRgba, bitmap, y);
  }
}

}  // namespace

void DecodeJxl(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits) {
  auto fail = [&name](const char* why) { Fail(name, why); };
  JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  if (!decoder) throw FormatError(name + ": cannot start the JPEG XL decoder");
  JxlDecoder* dec = decoder.get();
  if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS) {
    fail("decoder refused its settings");
  }
  JxlDecoderCloseInput(dec);

  JxlBasicInfo info{};
  JxlPixelFormat format{};
  std::vector<std::uint8_t> pixels;
  for (;;) {
    switch (JxlDecoderProcessInput(dec)) {
      case JXL_DEC_BASIC_INFO: {
        if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) fail("bad header");
        CheckImageSize(info.xsize, info.ysize, limits, name);
        // Grey pictures come as grey and alpha, colour ones as red, green, blue and alpha;
        // libjxl fills an opaque alpha where the file has none.
        format = {.num_channels = info.num_color_channels == 1 ? 2u : 4u,
                  .data_type = info.bits_per_sample > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                  .endianness = JXL_LITTLE_ENDIAN,
                  .align = 0};
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(dec, &format, &size) != JXL_DEC_SUCCESS) {
          fail("bad pixel format");
        }
        pixels.resize(size);
        if (JxlDecoderSetImageOutBuffer(dec, &format, pixels.data(), size) != JXL_DEC_SUCCESS) {
          fail("bad pixel format");
        }
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        PutPixels(pixels, info, format, name, bitmap);
        return;  // the first frame is all we take
      case JXL_DEC_NEED_MORE_INPUT: Fail(name, "file truncated");
      case JXL_DEC_SUCCESS: Fail(name, "no picture");
      case JXL_DEC_ERROR: Fail(name, "bitstream error");
      default: Fail(name, "unexpected decoder state");
    }
  }
}

}  // namespace duovex
