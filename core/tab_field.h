#pragma once
// A path as one field of a tab-separated line: TAB, CR, LF and backslash become \t, \r, \n and
// \\, so a field never splits its line or the line's row and the path comes back exactly.
// Shared by the command line's TSV output and the removal journal.

#include <optional>
#include <string>
#include <string_view>

namespace duovex {

inline std::string EscapeTabField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// The text EscapeTabField was given; nothing for a dangling or unknown escape.
inline std::optional<std::string> UnescapeTabField(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

}  // namespace duovex
