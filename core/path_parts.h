#pragma once
// The pieces of a path that the results code names: the file name (last component) and the
// extension (from the last dot of the file name, dot included).

#include <string>
#include <string_view>

namespace duovex {

// Everything after the last '/', or the whole path when there is none.
std::string_view FileNameOf(std::string_view path);
// From the last dot of the file name on, dot included; empty when the name has no dot.
std::string_view ExtensionOf(std::string_view path);
// ASCII letters to upper case; other bytes (UTF-8 included) unchanged.
std::string AsciiUpper(std::string_view text);

}  // namespace duovex
