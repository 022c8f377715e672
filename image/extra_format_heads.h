#pragma once
// The head checks of the extra formats: what the first bytes of a file must say, and what its
// size must at least be for the picture its header declares, checked before the rest of the
// file is read and before any library allocates for the pixels. A file of zeros named like a
// picture, or a few bytes declaring a huge picture, costs one small read.

#include <cstdint>
#include <span>
#include <string>

namespace duovex {

// The fewest bytes of zlib data that can inflate to a PNG's rows: deflate codes at most 258
// bytes in one length and one distance code of at least one bit each, 1032 to 1 at best.
std::uint64_t PngLeastDataBytes(std::uint32_t width, std::uint32_t height, int bit_depth,
                                int colour_type);

// Each throws FormatError naming `name` when `head` (the file's first bytes, or all of them)
// does not start like the format or a file of `file_size` bytes cannot hold the picture its
// header declares. Sizes beyond the image limits are refused here too.
void CheckPngHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name);
void CheckWebpHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                   const std::string& name);
void CheckTiffHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                   const std::string& name);
void CheckHeifHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                   const std::string& name);
void CheckJxlHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                  const std::string& name);

}  // namespace duovex
