/*
 * Compares two paths over their common length, then by size, and returns -1, 0 or 1. The folded
 * order turns to the ordinal one only on a tie: "a.jpg" against "A.jpg" folds equal, then 97
 * against 65 gives 1.
 */
#include "core/path_order.h"

#include <algorithm>
#include <cstring>

namespace duovex {
namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

int CompareFoldedOnly(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareFolded(std::string_view a, std::string_view b) {
  const int folded = CompareFoldedOnly(a, b);
  return folded != 0 ? folded : CompareOrdinal(a, b);
}

int CompareOrdinal(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // memcmp is skipped for n = 0, as an empty view may hold a null pointer.
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares unsigned bytes
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace duovex
