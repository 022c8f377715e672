/*
 * Writes and flushes in one step, because buffered text can still fail when it is flushed.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>

#include "core/error.h"

namespace duovex::cli {

void WriteStandardOutput(std::string_view text) {
  // Keeps an older error code out of the exception.
  errno = 0;
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  if (written != text.size() || std::fflush(stdout) != 0) {
    throw IoError(errno, "standard output", "Cannot write to");
  }
}

}  // namespace duovex::cli
