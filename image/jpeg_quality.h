#pragma once
// The quality a JPEG file was encoded at, estimated from its luminance quantisation table: how
// far that table is scaled from the usual base table, turned back into the 1..100 scale
// encoders take. Only the markers before the first scan are read; the input is hostile.

#include <cstddef>
#include <cstdint>
#include <string>

namespace duovex {

// The estimate from the bytes of a JPEG file (its head is enough); -1 when they hold no
// start marker, no luminance table before the first scan, or a table cut short.
int JpegQualityOf(const std::uint8_t* data, std::size_t size);

// The estimate for the file at `path`; -1 when it is no JPEG by extension, cannot be read, or
// JpegQualityOf finds nothing.
int ReadJpegQuality(const std::string& path);

}  // namespace duovex
