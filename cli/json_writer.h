#pragma once
// The few JSON pieces the command line writes: strings, integers and 32-bit floats.

#include <cstdint>
#include <string>
#include <string_view>

namespace duovex::cli {

// Appends `text` as a JSON string literal. Paths are byte strings: valid UTF-8 passes through,
// and every byte that is not part of a valid UTF-8 sequence is written as the lone surrogate
// \udcXX (XX = 80..ff, the byte). Decoders that use the "surrogateescape" convention get the
// original bytes back, and no byte is silently replaced.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the shortest decimal text that reads back as exactly this float; NaN and the
// infinities, which JSON cannot hold, become null.
void AppendJsonFloat(std::string& out, float value);

void AppendJsonInteger(std::string& out, std::int64_t value);

// Appends "key": (the key as a JSON string, then a colon).
void AppendJsonKey(std::string& out, std::string_view key);

}  // namespace duovex::cli
