#include "image/image_loader.h"

#include "core/error.h"

namespace duovex {

void LoadImageAsBitmap(const std::string& path, Bitmap& bitmap) {
  // Placeholder until the decoders land.
  bitmap = Bitmap();
  throw FormatError("No decoder yet for " + path);
}

}  // namespace duovex
