/*
 * Pins the text of a file size with a table: plain bytes below 1024 and for negative values,
 * otherwise KB or MB with one digit after a comma and the exact count in brackets.
 */
#include "results/file_size_text.h"

#include <gtest/gtest.h>

namespace duovex {
namespace {

struct SizeCase {
  std::int64_t size;
  const char* text;
};

TEST(FormatFileSize, Table) {
  // The unit is chosen before rounding, so 1048575 stays in KB and reads 1024,0 instead of 1,0 MB.
  // MB is the largest unit in the table: 3221225472 bytes read 3072,0 MB.
  const SizeCase cases[] = {
      {.size = 0, .text = "0 bytes"},
      {.size = -1, .text = "-1 bytes"},
      {.size = -5000, .text = "-5000 bytes"},
      {.size = 1023, .text = "1023 bytes"},
      {.size = 1024, .text = "1,0 KB (1024 bytes)"},
      {.size = 1280, .text = "1,2 KB (1280 bytes)"},  // 2.5 rounds to even
      {.size = 1792, .text = "1,8 KB (1792 bytes)"},  // 7.5 rounds to even
      {.size = 1996, .text = "1,9 KB (1996 bytes)"},  // remainder 972: 9.49
      // A tenths digit that rounds to 10 is carried into the whole part.
      {.size = 1997, .text = "2,0 KB (1997 bytes)"},  // remainder 973: 9.50
      {.size = 2047, .text = "2,0 KB (2047 bytes)"},
      {.size = 1048575, .text = "1024,0 KB (1048575 bytes)"},
      {.size = 1048576, .text = "1,0 MB (1048576 bytes)"},
      {.size = 1572864, .text = "1,5 MB (1572864 bytes)"},
      {.size = 1048576 + 996147, .text = "1,9 MB (2044723 bytes)"},
      {.size = 1048576 + 996148, .text = "2,0 MB (2044724 bytes)"},
      {.size = 3221225472LL, .text = "3072,0 MB (3221225472 bytes)"},
  };
  for (const SizeCase& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

}  // namespace
}  // namespace duovex
