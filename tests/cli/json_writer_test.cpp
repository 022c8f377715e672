/*
 * Checks the JSON writer's string, float and integer functions, both against expected text and by
 * reading the output back with the tests' own parser. The round trip matters because file names
 * may hold bytes that are not UTF-8 and floats must come back bit for bit.
 */
#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "tests/cli/json_reader.h"

namespace duovex::cli {
namespace {

struct StringCase {
  const char* name;
  std::string text;
  std::string json;
};

TEST(AppendJsonStringTest, EscapesWhatJsonRequiresAndKeepsEveryByte) {
  const StringCase cases[] = {
      {.name = "plain", .text = "/pics/a.jpg", .json = "\"/pics/a.jpg\""},
      {.name = "quote and backslash", .text = "a\"b\\c", .json = "\"a\\\"b\\\\c\""},
      {.name = "controls", .text = "\t\n\r\x01\x1f", .json = "\"\\t\\n\\r\\u0001\\u001f\""},
      {.name = "utf-8",
       .text = "caf\xc3\xa9 \xf0\x9f\x93\xb7",
       .json = "\"caf\xc3\xa9 \xf0\x9f\x93\xb7\""},
      {.name = "latin-1 byte", .text = "caf\xe9.jpg", .json = "\"caf\\udce9.jpg\""},
      {.name = "truncated sequence", .text = "\xe2\x82", .json = "\"\\udce2\\udc82\""},
      {.name = "overlong slash", .text = "\xc0\xaf", .json = "\"\\udcc0\\udcaf\""},
      {.name = "encoded surrogate", .text = "\xed\xa0\x80", .json = "\"\\udced\\udca0\\udc80\""},
  };
  for (const StringCase& c : cases) {
    std::string out;
    AppendJsonString(out, c.text);
    EXPECT_EQ(out, c.json) << c.name;
    EXPECT_EQ(test::ParseJson(out).String(), c.text) << c.name;
  }
}

TEST(AppendJsonFloatTest, ReadsBackAsTheSameFloat) {
  const std::uint32_t seed = 20261214;
  std::mt19937 random(seed);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach tiny, huge and negative values alike. Infinities and NaNs are
    // skipped here and have their own test.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    std::string out;
    AppendJsonFloat(out, value);
    float back = 0;
    std::from_chars(out.data(), out.data() + out.size(), back);
    // Comparing bits tells -0 from 0, which == would not.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value))
        << out << " seed " << seed;
    ASSERT_TRUE(test::ParseJson(out).IsNumber()) << out;
  }
}

TEST(AppendJsonFloatTest, WritesNullForWhatJsonCannotHold) {
  for (const float value :
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()}) {
    std::string out;
    AppendJsonFloat(out, value);
    EXPECT_EQ(out, "null");
  }
  std::string out;
  AppendJsonFloat(out, 0.1f);
  // Added to the same string to show that both functions append and put no separator in between.
  AppendJsonInteger(out, -2147483648LL);
  EXPECT_EQ(out, "0.1-2147483648");
}

}  // namespace
}  // namespace duovex::cli
