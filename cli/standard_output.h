#pragma once
// Writing to standard output with every failure seen (a full disk, a closed pipe), so that
// output that did not arrive is never reported as success.

#include <string_view>

namespace duovex::cli {

// Writes all of `text` and flushes; throws IoError when that fails.
void WriteStandardOutput(std::string_view text);

}  // namespace duovex::cli
