#pragma once
// Which decoder a path takes: decided by the extension alone, never by the content.

#include <string>
#include <string_view>

namespace duovex {

enum class ImageKind { kNone, kBmp, kGif, kJpeg, kIco };

// The text after the last dot of the path's last component, ASCII letters in upper case;
// empty when there is no dot after the last '/' (a ':' is an ordinary character).
std::string ImageExtension(std::string_view path);

// kNone for any extension outside BMP, GIF, JPG, JPEG and ICO, including an empty one.
ImageKind ImageKindOf(std::string_view path);

}  // namespace duovex
