#include "image/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace duovex {
namespace {

constexpr int kNoTransparency = -1;
constexpr std::uint64_t kMaxPixelsPerByte = 2731;

struct MemoryInput {
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(length, 0)), input->data.size() - input->position);
  std::memcpy(buffer, input->data.data() + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void Fail(const std::string& name, int error) {
  const char* text = GifErrorString(error);
  throw FormatError(name + ": damaged GIF image (" + (text ? text : "unknown error") + ")");
}

// Skips the extension blocks before the first frame, noting the transparent colour index of a
// graphic control block (the last one before the frame is the frame's).
void ReadExtension(GifFileType* gif, const std::string& name, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) Fail(name, gif->Error);
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    transparent = block[1] & 0x01 ? block[4] : kNoTransparency;
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) Fail(name, gif->Error);
  }
}

struct RowPass {
  int first;
  int step;
};
// The order in which an interlaced frame stores its rows: four passes over the frame.
constexpr RowPass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr RowPass kSequential[] = {{0, 1}};

// "GIF" and a version, the screen's width, height, flags, background colour and aspect.
constexpr std::uint64_t kHeaderBytes = 13;

}  // namespace

void CheckGifHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name) {
  // giflib reads any version; so do we.
  const std::string_view signature(reinterpret_cast<const char*>(head.data()),
                                   std::min<std::size_t>(head.size(), 3));
  if (signature != "GIF") {
    throw FormatError(name + ": not a GIF image");
  }
  if (file_size < kHeaderBytes) throw FormatError(name + ": truncated file (GIF header)");
}

void DecodeGif(std::span<const std::uint8_t> data, const std::string& name, Bitmap& bitmap,
               const ImageLimits& limits) {
  CheckGifHead(data, data.size(), name);
  MemoryInput input{data};
  int error = 0;
  GifHandle gif(DGifOpen(&input, ReadFromMemory, &error));
  if (!gif) Fail(name, error);

  // Only the records up to the first frame are read: a long animation costs nothing more.
  int transparent = kNoTransparency;
  while (true) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) Fail(name, gif->Error);
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      ReadExtension(gif.get(), name, transparent);
    } else if (record == TERMINATE_RECORD_TYPE) {
      throw FormatError(name + ": GIF image without frames");
    }
  }
  if (DGifGetImageDesc(gif.get()) != GIF_OK) Fail(name, gif->Error);
  const GifImageDesc& frame = gif->Image;
  CheckImageSize(frame.Width, frame.Height, limits, name);
  // One LZW code has at most 12 bits and stands for at most 4096 pixels, so a byte of frame
  // data holds at most 2731 pixels. A forged frame size that the rest of the file cannot
  // possibly fill is refused before the bitmap is allocated.
  const std::uint64_t remaining = data.size() - input.position;
  if (static_cast<std::uint64_t>(frame.Width) * frame.Height > remaining * kMaxPixelsPerByte) {
    throw FormatError(name + ": GIF frame data too short for the frame size");
  }
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr) {
    throw FormatError(name + ": GIF frame without a colour map");
  }

  const int width = frame.Width;
  const int height = frame.Height;
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  const std::span<const RowPass> passes = frame.Interlace ? std::span<const RowPass>(kInterlaced)
                                                          : std::span<const RowPass>(kSequential);

  bitmap.Resize(width, height);
  for (const RowPass& pass : passes) {
    for (int y = pass.first; y < height; y += pass.step) {
      if (DGifGetLine(gif.get(), line.data(), width) != GIF_OK) Fail(name, gif->Error);
      std::uint8_t* row = bitmap.Row(y);
      for (int x = 0; x < width; ++x) {
        const int index = line[x];
        if (index == transparent) continue;  // the white ground shows through
        if (index >= map->ColorCount) {
          throw FormatError(name + ": GIF colour index past the colour map");
        }
        const GifColorType& colour = map->Colors[index];
        row[3 * x] = colour.Blue;
        row[3 * x + 1] = colour.Green;
        row[3 * x + 2] = colour.Red;
      }
    }
  }
}

}  // namespace duovex
