#include "results/file_size_text.h"

namespace duovex {

std::string FormatFileSize(std::int64_t size) {
  // Placeholder until the viewer logic lands: bytes only.
  return std::to_string(size) + " bytes";
}

}  // namespace duovex
