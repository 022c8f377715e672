#pragma once
// Integer division rounded to the nearest integer, an exact half going to the even neighbour.
// Band boundaries and channel means are quotients of integers; rounding them exactly in
// integers gives the same numbers as rounding an extended-precision quotient, without
// depending on the floating-point environment.

#include <cstdint>

namespace duovex {

// numerator >= 0, denominator > 0.
constexpr std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  const std::int64_t twice_remainder = 2 * (numerator % denominator);
  if (twice_remainder > denominator || (twice_remainder == denominator && quotient % 2 != 0)) {
    ++quotient;
  }
  return quotient;
}

static_assert(RoundedQuotient(5, 2) == 2);
static_assert(RoundedQuotient(7, 2) == 4);
static_assert(RoundedQuotient(255, 2) == 128);
static_assert(RoundedQuotient(257, 2) == 128);
static_assert(RoundedQuotient(149, 10) == 15);

}  // namespace duovex
