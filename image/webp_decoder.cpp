// The libwebp glue. The demuxer finds the first frame of an animation (or the one picture of a
// still file, with its alpha chunk); the decoder turns it into blue, green, red, alpha. Like a
// GIF frame, an animation's first frame is taken at its own size.

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "core/error.h"
#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "image/flatten_on_white.h"

namespace duovex {
namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// Releases the frame iterator's hold on the demuxer; safe for an iterator never filled.
class FrameIterator {
 public:
  FrameIterator() = default;
  ~FrameIterator() { WebPDemuxReleaseIterator(&iterator_); }
  FrameIterator(const FrameIterator&) = delete;
  FrameIterator& operator=(const FrameIterator&) = delete;
  WebPIterator* get() { return &iterator_; }

 private:
  WebPIterator iterator_{};
};

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "file truncated";
    case VP8_STATUS_OK: break;
  }
  return "unknown error";
}

}  // namespace

void DecodeWebp(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
                const ImageLimits& limits) {
  auto fail = [&](const std::string& why) {
    throw FormatError(name + ": damaged WebP image (" + why + ")");
  };
  CheckWebpHead(data, data.size(), name);
  const WebPData whole{data.data(), data.size()};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&whole));
  if (!demux) fail("not a complete WebP file");
  FrameIterator frame;
  if (!WebPDemuxGetFrame(demux.get(), 1, frame.get())) fail("no frame");
  const WebPData& fragment = frame.get()->fragment;

  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(fragment.bytes, fragment.size, &features);
  if (status != VP8_STATUS_OK) fail(StatusText(status));
  CheckImageSize(features.width, features.height, limits, name);
  const int width = features.width;
  const int height = features.height;
  const std::int64_t area = std::int64_t{width} * height;
  const bool lossless = features.format == 2;
  if (!lossless && !features.has_alpha) {
    // A lossy picture without an alpha chunk is opaque: blue, green, red straight into the
    // bitmap, as the four-channel output would give them after flattening.
    bitmap.Resize(width, height);
    if (!WebPDecodeBGRInto(fragment.bytes, fragment.size, bitmap.Row(0),
                           bitmap.RowBytes() * static_cast<unsigned>(height),
                           static_cast<int>(bitmap.RowBytes()))) {
      fail("cannot decode the picture");
    }
    return;
  }
  // Four bytes a pixel of output, and what libwebp holds itself: a lossless picture whole at
  // four bytes a pixel (back references reach anywhere above), a lossy one its alpha plane.
  ReserveDecodeBytes(area * (4 + (lossless ? 4 : 1)), limits, name);
  const std::size_t stride = std::size_t{static_cast<unsigned>(width)} * 4;
  if (!WebPDecodeBGRAInto(fragment.bytes, fragment.size, FourBytePixels(bitmap, width, height),
                          stride * static_cast<unsigned>(height), static_cast<int>(stride))) {
    fail("cannot decode the picture");
  }
  FlattenFourBytePixels(bitmap, width, height, ChannelOrder::kBgra);
}

}  // namespace duovex
