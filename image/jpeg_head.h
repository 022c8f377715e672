#pragma once
// A check of a JPEG file's frame header against the file's size, before libjpeg allocates
// anything: a few kilobytes that declare 65,000 x 6,000 pixels would otherwise cost a gigabyte
// and decode as flat grey.

#include <cstdint>
#include <span>
#include <string>

namespace duovex {

// The fewest bytes of entropy-coded data that can hold a frame. With Huffman coding every 8 x 8
// block of every component of a sequential frame takes at least two codes (its DC difference
// and an end of block, or a last coefficient), each at least one bit; a progressive frame
// takes at least one bit per block of its first DC scan, which covers at least one whole
// component; a lossless frame at least one bit per sample. Arithmetic coding can go below any
// such figure, so it has no least size here.
struct JpegComponent {
  int horizontal = 1;  // sampling factors, 1 to 4
  int vertical = 1;
};
struct JpegFrame {
  int marker = 0xC0;  // 0xC0 to 0xCF, the start-of-frame marker
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const JpegComponent> components;
};
std::uint64_t JpegLeastDataBytes(const JpegFrame& frame);

// Throws FormatError naming `name` when a file of `file_size` bytes is too short for `frame`.
void RequireJpegDataBytes(const JpegFrame& frame, std::uint64_t file_size, const std::string& name);

// Walks the markers at the start of a JPEG file of `file_size` bytes up to its frame header
// and refuses a file that does not start like a JPEG or is too short for its frame. When the
// frame header lies beyond `head`, only the start is checked. Throws FormatError naming `name`.
void CheckJpegHead(std::span<const std::uint8_t> head, std::uint64_t file_size,
                   const std::string& name);

}  // namespace duovex
