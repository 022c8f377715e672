#pragma once
// Reads a picture file into memory in two steps, so the decoders can check every header field
// against the real size of the data before using it. First the head (kImageHeadBytes, or the
// whole file when it is smaller) goes to the format's head check together with the file's
// size; the check throws when that header cannot be right for a file of that size. Only then
// is the rest read: a huge file of zeros named like a picture, or one whose header promises
// more data than the file holds, costs one small read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace duovex {

inline constexpr std::size_t kImageHeadBytes = 64 * 1024;

using ImageHeadCheck =
    std::function<void(std::span<const std::uint8_t> head, std::uint64_t file_size)>;

// Throws IoError when the file cannot be opened or read (a folder gives EISDIR) and
// FormatError when it is not a regular file, empty, larger than any image we accept or
// refused by `check_head`.
std::vector<std::uint8_t> ReadImageFile(const std::string& path,
                                        const ImageHeadCheck& check_head = {});

}  // namespace duovex
