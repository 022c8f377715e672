/*
 * Checks the companion that remembers refused files, from its bytes up to the question whether a
 * refusal still counts. Two sample refusals pass through FormatRefusals and ParseRefusals:
 * untouched, then cut short or with one bit flipped, then with one field changed under a renewed
 * checksum. Damage must give nullopt, which differs from an empty set of refusals. The last test
 * leaves the bytes aside and holds a stamp against different states of a file.
 */
#include "db/refused_files.h"

#include <zlib.h>

#include <string>

#include <gtest/gtest.h>

namespace duovex {
namespace {

// The second path holds a line break, which must survive as part of the path. The two flags are
// set the opposite way round in each entry, so mixed-up mode bits would show.
RefusedFiles TwoRefusals() {
  return {
      {"/pics/a.jpg",
       {.stamp = {.size = 10, .mtime_ns = 20, .cut_fields = true, .ctime_ns = 30, .inode = 40},
        .extra_formats = false}},
      {"/pics/b\r\n.png",
       {.stamp = {.size = 1, .mtime_ns = -2, .cut_fields = false, .ctime_ns = 3, .inode = 4},
        .extra_formats = true}},
  };
}

// Writes the low `count` bytes of the value, lowest first, over bytes that must already exist: 3
// in 8 bytes gives 03 and seven zeros. `count` may be 8 at most, since a shift by 64 is undefined.
void PutLe(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

TEST(RefusedFiles, WhatIsWrittenReadsBackAndNothingElseDoes) {
  const std::string bytes = FormatRefusals(TwoRefusals());
  EXPECT_EQ(ParseRefusals(bytes), TwoRefusals());
  EXPECT_EQ(ParseRefusals(FormatRefusals({})), RefusedFiles{});
  // Every shorter piece and every flipped byte is damage: the companion is ignored whole.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_EQ(ParseRefusals(bytes.substr(0, length)), std::nullopt) << length;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string flipped = bytes;
    // One flipped bit per byte is enough, as a CRC-32 detects any single-bit change, even in its
    // own four bytes.
    flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
    EXPECT_EQ(ParseRefusals(flipped), std::nullopt) << at;
  }
}

// Fields a hostile file may set with a valid checksum: each is refused on its own.
TEST(RefusedFiles, AConsistentFileWithImpossibleFieldsIsIgnored) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint64_t value;
    int bytes;
  };
  const std::size_t first = 24;  // the first entry
  // Offsets count from the start of the file. A count of 3 claims one entry more than there is,
  // and the last case turns /pics/a.jpg into /pics/z.jpg, which sorts after the second path.
  const Case cases[] = {
      {.name = "other decoder rules", .at = 12, .value = kRefusalRules + 1, .bytes = 4},
      {.name = "other version", .at = 8, .value = 2, .bytes = 4},
      {.name = "count too large", .at = 16, .value = 3, .bytes = 8},
      {.name = "count beyond the bytes", .at = 16, .value = UINT64_MAX, .bytes = 8},
      {.name = "negative size", .at = first, .value = UINT64_MAX, .bytes = 8},
      {.name = "unknown mode bit", .at = first + 32, .value = 4, .bytes = 4},
      {.name = "path past the end", .at = first + 36, .value = 0xFFFFFFFF, .bytes = 4},
      {.name = "empty path", .at = first + 36, .value = 0, .bytes = 4},
      {.name = "paths out of order", .at = first + 40 + 6, .value = 'z', .bytes = 1},
  };
  for (const Case& c : cases) {
    std::string bytes = FormatRefusals(TwoRefusals());
    bytes.resize(bytes.size() - 4);
    PutLe(bytes, c.at, c.value, c.bytes);
    // The checksum made anew, so that only the field itself can make the file fail.
    const auto crc = ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    bytes.resize(bytes.size() + 4);
    PutLe(bytes, bytes.size() - 4, crc, 4);
    EXPECT_EQ(ParseRefusals(bytes), std::nullopt) << c.name;
  }
}

TEST(RefusedFiles, AStampHoldsOnlyForTheSameFileReadTheSameWay) {
  const FileState state{.size = 10, .mtime_ns = 20, .ctime_ns = 30, .inode = 40};
  const RefusedStamp refused{
      .stamp = {.size = 10, .mtime_ns = 20, .cut_fields = true, .ctime_ns = 30, .inode = 40},
      .extra_formats = false};
  struct Case {
    const char* name;
    FileState state;
    bool cut_fields;
    bool extra_formats;
    bool holds;
  };
  // The cases after the first differ from it in one respect each, so a field left out of the
  // comparison fails under its own name.
  const Case cases[] = {
      {.name = "unchanged",
       .state = state,
       .cut_fields = true,
       .extra_formats = false,
       .holds = true},
      {.name = "other size",
       .state = {11, 20, 30, 40},
       .cut_fields = true,
       .extra_formats = false,
       .holds = false},
      {.name = "other time",
       .state = {10, 21, 30, 40},
       .cut_fields = true,
       .extra_formats = false,
       .holds = false},
      {.name = "other change time",
       .state = {10, 20, 31, 40},
       .cut_fields = true,
       .extra_formats = false,
       .holds = false},
      {.name = "other inode",
       .state = {10, 20, 30, 41},
       .cut_fields = true,
       .extra_formats = false,
       .holds = false},
      {.name = "without cutting",
       .state = state,
       .cut_fields = false,
       .extra_formats = false,
       .holds = false},
      {.name = "with the extra formats",
       .state = state,
       .cut_fields = true,
       .extra_formats = true,
       .holds = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refused.Holds(c.state, c.cut_fields, c.extra_formats), c.holds) << c.name;
  }
  RefusedStamp untrusted = refused;
  untrusted.stamp.mtime_ns = kUntrustedTime;
  // Every field matches here, even the time, so the refusal can come from nothing but the special
  // time value.
  EXPECT_FALSE(untrusted.Holds({10, kUntrustedTime, 30, 40}, true, false));
}

}  // namespace
}  // namespace duovex
