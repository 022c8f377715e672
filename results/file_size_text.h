#pragma once
// The text of a byte count in bytes, KB or MB, as the viewer and the database page show it.

#include <cstdint>
#include <string>

namespace duovex {

std::string FormatFileSize(std::int64_t size);

}  // namespace duovex
