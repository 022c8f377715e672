#pragma once
// The two path orders of the program, never mixed:
// - the case-folded order of the working file list and the folder lists: ASCII letters folded
//   to lower case, ties broken by the bytes so byte-equal paths always end up side by side;
// - the ordinal byte order of the database index (letter case counts).

#include <string_view>

namespace duovex {

// Negative, zero or positive, like strcmp, on the case-folded order with the byte tie-break.
int CompareFolded(std::string_view a, std::string_view b);
// The case-folded comparison alone (no tie-break): zero for "A.jpg" and "a.jpg".
int CompareFoldedOnly(std::string_view a, std::string_view b);
inline bool LessFolded(std::string_view a, std::string_view b) { return CompareFolded(a, b) < 0; }

// Unsigned byte-by-byte comparison; a prefix comes first.
int CompareOrdinal(std::string_view a, std::string_view b);

}  // namespace duovex
