#pragma once
// Reads a whole image file into memory, so the decoders can check every header field against
// the real size of the data before using it.

#include <cstdint>
#include <string>
#include <vector>

namespace duovex {

// Throws IoError when the file cannot be opened or read (a folder gives EISDIR) and
// FormatError when it is empty or larger than any image we accept.
std::vector<std::uint8_t> ReadImageFile(const std::string& path);

}  // namespace duovex
