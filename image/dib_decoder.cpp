/*
 * Turns an in-memory device-independent bitmap into blue, green, red rows. ParseDibHeader comes
 * first: it fills a DibHeader, refuses depth and compression pairs that cannot be drawn, then
 * loads masks and palette while pushing header.end past each part it consumes. DecodeDibPixels
 * takes that header and a bitmap already sized by the caller, hands run-length data to
 * DecodeDibRle and unpacks the other depths row by row. Bad input is reported through
 * ByteReader::Fail, and the code after such a call relies on it not returning.
 */
#include "image/dib_decoder.h"

#include <bit>
#include <cstring>

namespace duovex {
namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2InfoHeaderSize = 64;

// The size field is the only thing that tells the header versions apart, so later choices of field
// layout, palette entry size and mask position all rest on this list.
bool KnownHeaderSize(std::uint32_t size) {
  switch (size) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case 52:  // v2: adds the red, green and blue masks
    case 56:  // v3: adds the alpha mask
    case kOs2InfoHeaderSize:
    case 108:  // v4
    case 124:  // v5
      return true;
    default: return false;
  }
}

// One colour channel of a 16- or 32-bit pixel, described by its mask.
class MaskedChannel {
 public:
  MaskedChannel(std::uint32_t mask, const ByteReader& in) : mask_(mask) {
    if (mask == 0) return;  // a missing channel reads as 0
    shift_ = std::countr_zero(mask);
    const std::uint32_t field = mask >> shift_;
    // After the shift a contiguous mask is a run of ones from bit 0, so adding 1 shares no bit
    // with it: 0x1F & 0x20 is 0, while 0x5 & 0x6 leaves 0x4 and fails. A full 32-bit mask wraps to
    // 0 and passes.
    if ((field & (field + 1)) != 0) in.Fail("bit mask is not contiguous");
    bits_ = std::popcount(field);
  }

  std::uint8_t operator()(std::uint32_t pixel) const {
    if (bits_ == 0) return 0;
    const std::uint32_t value = (pixel & mask_) >> shift_;
    // Wide channels keep their top 8 bits, cut off rather than rounded: a 10-bit 1023 becomes 1023
    // >> 2 = 255.
    if (bits_ >= 8) return static_cast<std::uint8_t>(value >> (bits_ - 8));
    // Narrow channels are widened by repeating their bits (5 bits abcde -> abcdeabc), so
    // that the largest value maps to 255 and 0 to 0.
    std::uint32_t widened = value;
    int filled = bits_;
    // A 5-bit 16 (10000) becomes 1000010000 after one pass, 10 bits filled; dropping the 2 surplus
    // low bits gives 132. A 1-bit channel needs seven passes and yields 0 or 255.
    while (filled < 8) {
      widened = widened << bits_ | value;
      filled += bits_;
    }
    return static_cast<std::uint8_t>(widened >> (filled - 8));
  }

 private:
  std::uint32_t mask_;
  int shift_ = 0;
  int bits_ = 0;
};

void ReadPalette(const ByteReader& in, DibHeader& header, std::uint32_t colours_used,
                 std::optional<std::uint64_t> pixel_offset) {
  if (header.bits_per_pixel > 8) return;  // a palette beside true-colour pixels is only a hint
  const std::uint64_t full = std::uint64_t{1} << header.bits_per_pixel;
  // Zero means a full palette, and a larger count than the depth can index is cut to full, so at
  // most 256 entries are read.
  std::uint64_t count = colours_used == 0 || colours_used > full ? full : colours_used;
  const std::uint64_t entry_size = header.header_size == kCoreHeaderSize ? 3 : 4;
  if (pixel_offset) {
    // Must come before the subtraction below, which is unsigned and would wrap to a huge gap.
    if (*pixel_offset < header.end) in.Fail("pixel data overlaps the header");
    // With the header ending at 54 and pixels at 94, only (94 - 54) / 4 = 10 entries fit, whatever
    // count was declared.
    count = std::min(count, (*pixel_offset - header.end) / entry_size);
  }
  if (count == 0) in.Fail("palette is missing");
  const auto bytes = in.Bytes(header.end, count * entry_size, "palette");
  header.palette.resize(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = bytes.data() + i * entry_size;
    // The fourth byte of a 4-byte entry is skipped; the first three are already in the bitmap's
    // blue, green, red order.
    header.palette[i] = {entry[0], entry[1], entry[2]};
  }
  header.end += count * entry_size;
}

void CheckDepthAndCompression(const ByteReader& in, const DibHeader& header) {
  const int bits = header.bits_per_pixel;
  const bool ok = [&] {
    switch (header.compression) {
      case kDibRgb:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
      case kDibRle8: return bits == 8;
      case kDibRle4: return bits == 4;
      case kDibBitfields:
        // The 64-byte OS/2 header is excluded because there the value 3 denotes Huffman coding,
        // not colour masks.
        return header.header_size != kOs2InfoHeaderSize && (bits == 16 || bits == 32);
      default: return false;
    }
  }();
  if (!ok) {
    in.Fail("unsupported pixel format (" + std::to_string(bits) + " bits, compression " +
            std::to_string(header.compression) + ")");
  }
  if (header.top_down && (header.compression == kDibRle8 || header.compression == kDibRle4)) {
    in.Fail("run-length encoded pixels cannot be stored top-down");
  }
}

}  // namespace

DibHeader ParseDibHeader(const ByteReader& in, std::uint64_t offset,
                         std::optional<std::uint64_t> pixel_offset) {
  DibHeader header;
  header.header_size = in.U32(offset, "bitmap header");
  if (!KnownHeaderSize(header.header_size)) {
    in.Fail("unknown bitmap header size " + std::to_string(header.header_size));
  }
  in.Require(offset, header.header_size, "bitmap header");
  std::uint32_t colours_used = 0;
  if (header.header_size == kCoreHeaderSize) {
    header.width = in.U16(offset + 4, "width");
    header.height = in.U16(offset + 6, "height");
    header.bits_per_pixel = in.U16(offset + 10, "bit count");
    // Refused here because compression stays kDibRgb for a core header, and the general check
    // would accept both depths.
    if (header.bits_per_pixel == 16 || header.bits_per_pixel == 32) {
      in.Fail("unsupported pixel format for a core header");
    }
  } else {
    header.width = in.I32(offset + 4, "width");
    // Held in 64 bits so that the lowest 32-bit height, -2147483648, can be negated without
    // overflow.
    const std::int64_t height = in.I32(offset + 8, "height");
    header.top_down = height < 0;
    header.height = height < 0 ? -height : height;
    header.bits_per_pixel = in.U16(offset + 14, "bit count");
    header.compression = in.U32(offset + 16, "compression");
    colours_used = in.U32(offset + 32, "colours used");
  }
  header.end = offset + header.header_size;
  // Has to run before ReadPalette shifts by the depth and DecodeDibPixels divides 8 by it.
  CheckDepthAndCompression(in, header);

  if (header.bits_per_pixel == 16) {
    // Defaults for pixels without declared masks: five bits per channel here, eight at 32 bits.
    // Bit-field headers overwrite them below.
    header.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (header.bits_per_pixel == 32) {
    header.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  }
  if (header.compression == kDibBitfields) {
    // A plain info header keeps its three masks right behind it; later versions hold them.
    const std::uint64_t at = header.header_size == kInfoHeaderSize ? header.end : offset + 40;
    header.masks[0] = in.U32(at, "red mask");
    header.masks[1] = in.U32(at + 4, "green mask");
    header.masks[2] = in.U32(at + 8, "blue mask");
    if (header.header_size >= 56 && header.header_size != kOs2InfoHeaderSize) {
      header.masks[3] = in.U32(offset + 52, "alpha mask");
    }
    // The three masks lie outside a 40-byte header, so the palette starts 12 bytes later; longer
    // headers already count them in their size.
    if (header.header_size == kInfoHeaderSize) header.end += 12;
  }
  ReadPalette(in, header, colours_used, pixel_offset);
  return header;
}

// Three 24-bit pixels take 72 bits: (72 + 31) / 32 = 3 words, or 12 bytes. The width must not be
// negative, since the unsigned cast would make it enormous.
std::uint64_t DibStride(std::int64_t width, int bits_per_pixel) {
  return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits_per_pixel) + 31) /
         32 * 4;
}

void DecodeDibPixels(const ByteReader& in, std::uint64_t offset, const DibHeader& header,
                     Bitmap& bitmap, std::vector<std::uint8_t>* alpha) {
  if (header.compression == kDibRle8 || header.compression == kDibRle4) {
    DecodeDibRle(in, offset, header, bitmap);
    return;
  }
  // The size comes from the bitmap, not the header, because an icon's header height also counts
  // its mask rows.
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const int bits = header.bits_per_pixel;
  const std::uint64_t stride = DibStride(width, bits);
  const auto pixels = in.Bytes(offset, stride * static_cast<std::uint64_t>(height), "pixel data");
  const MaskedChannel red(header.masks[0], in);
  const MaskedChannel green(header.masks[1], in);
  const MaskedChannel blue(header.masks[2], in);
  // Uncompressed 32-bit pixels declare no alpha mask, yet their top byte may carry alpha, so it is
  // handed to the caller as found.
  const bool plain32 = bits == 32 && header.compression == kDibRgb;
  const MaskedChannel alpha_channel(plain32 ? 0xFF000000u : header.masks[3], in);
  if (alpha) alpha->assign(bits == 32 ? static_cast<std::size_t>(width) * height : 0, 0xFF);
  const std::size_t palette_size = header.palette.size();

  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = pixels.data() + static_cast<std::uint64_t>(row) * stride;
    // Rows are stored bottom-up unless top_down is set: with height 4, stored row 0 lands in
    // bitmap row 3.
    const int y = header.top_down ? row : height - 1 - row;
    std::uint8_t* dst = bitmap.Row(y);
    if (bits <= 8) {
      const int per_byte = 8 / bits;
      const unsigned index_mask = (1u << bits) - 1;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0; at 1 bit, x = 0 shifts by 7.
        const int shift = 8 - bits * (x % per_byte + 1);
        const std::size_t index = src[x / per_byte] >> shift & index_mask;
        // A palette may hold fewer entries than the depth can index, so each index is checked
        // before the lookup.
        if (index >= palette_size) in.Fail("palette index past the palette");
        std::memcpy(dst + 3 * x, header.palette[index].data(), 3);
      }
    } else if (bits == 24) {
      // Stored bytes already match the bitmap's order; copying width * 3 leaves out the row
      // padding.
      std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
    } else if (bits == 16) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8);
        dst[3 * x] = blue(pixel);
        dst[3 * x + 1] = green(pixel);
        dst[3 * x + 2] = red(pixel);
      }
    } else {
      std::uint8_t* alpha_row =
          alpha ? alpha->data() + static_cast<std::size_t>(y) * width : nullptr;
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = src + 4 * x;
        const std::uint32_t pixel =
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        dst[3 * x] = blue(pixel);
        dst[3 * x + 1] = green(pixel);
        dst[3 * x + 2] = red(pixel);
        // Without an alpha mask the channel would read as 0, fully transparent, so bit-field
        // pixels lacking one are written as opaque.
        if (alpha_row) alpha_row[x] = header.masks[3] || plain32 ? alpha_channel(pixel) : 0xFF;
      }
    }
  }
}

}  // namespace duovex
