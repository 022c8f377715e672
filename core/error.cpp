#include "core/error.h"

#include <cstring>

namespace duovex {

std::string SystemErrorText(int code) {
  char buffer[256];
  // GNU strerror_r returns a pointer that may or may not point into the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return text ? std::string(text) : std::string("Unknown error ") + std::to_string(code);
}

IoError::IoError(int code, const std::string& path, const std::string& what_failed)
    : Error(what_failed + " " + path + ": " + SystemErrorText(code)), code_(code) {}

}  // namespace duovex
