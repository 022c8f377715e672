/*
 * Checks how recorded decisions are matched against the pairs of files found in a run. Each test
 * turns a DecisionBook into a DecisionIndex and calls Mark with the pairs and two callbacks, one
 * giving a file's size and one its content hash. Mark returns one mark per pair, in the order of
 * the pairs. Because the callbacks are lambdas written here, the tests can also see which files
 * were asked about and how often.
 */
#include "decisions/decision_match.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/decisions/decision_fixtures.h"

namespace duovex {
namespace {

using test::Hash;
using test::MakeDecision;

// A 0 in the expected marks stands beside these two: the pair is left open by every decision.
constexpr std::uint8_t N = kDecidedNotDuplicate;
constexpr std::uint8_t K = kDecidedKeepAll;

// The numbers in pairs are positions in contents, not digits: with contents "121", the pair {2, 1}
// joins the second file of content 1 with the file of content 2. The marks follow the order of the
// pairs.
struct MatchCase {
  const char* name;
  std::vector<Decision> decisions;
  // The run's files by the digit of their content hash; '?' cannot be read.
  std::string contents;
  std::vector<PairEntry> pairs;
  std::vector<std::uint8_t> marks;
};

// Keep-all cases turn on the whole connected group, with copies counted: a decision over "12" does
// not cover the files "121", but one over "112" does. Pairs marked N do not connect a group, so in
// "125" the settled pair 2-5 leaves 1-2 as a complete group that keeps its K.
TEST(DecisionMatch, PairsAreCoveredByContentAndKeptGroupsOpenWhenAFileJoins) {
  const MatchCase cases[] = {
      {.name = "not a duplicate, with a renamed copy of one file",
       .decisions = {MakeDecision(DecisionKind::kNotDuplicate, "12")},
       .contents = "121",
       // The copy pairs with the other file as its original did, and with its original it is
       // a duplicate: the same bytes.
       .pairs = {{0, 1}, {0, 2}, {2, 1}},
       .marks = {N, 0, N}},
      {.name = "a changed file leaves the decision",
       .decisions = {MakeDecision(DecisionKind::kNotDuplicate, "12")},
       .contents = "13",
       .pairs = {{0, 1}},
       .marks = {0}},
      {.name = "an unreadable file is not covered",
       .decisions = {MakeDecision(DecisionKind::kNotDuplicate, "12")},
       .contents = "1?",
       .pairs = {{0, 1}},
       .marks = {0}},
      {.name = "a pair of a larger not-a-duplicate set",
       .decisions = {MakeDecision(DecisionKind::kNotDuplicate, "123")},
       .contents = "31",
       .pairs = {{0, 1}},
       .marks = {N}},
      {.name = "keep all over the whole group",
       .decisions = {MakeDecision(DecisionKind::kKeepAll, "123")},
       .contents = "123",
       .pairs = {{0, 1}, {1, 2}},
       .marks = {K, K}},
      {.name = "keep all opens again when a new file joins",
       .decisions = {MakeDecision(DecisionKind::kKeepAll, "123")},
       .contents = "1234",
       .pairs = {{0, 1}, {1, 2}, {2, 3}},
       .marks = {0, 0, 0}},
      {.name = "keep all opens again for an unreadable newcomer",
       .decisions = {MakeDecision(DecisionKind::kKeepAll, "12")},
       .contents = "12?",
       .pairs = {{0, 1}, {1, 2}},
       .marks = {0, 0}},
      {.name = "keep all opens again for a copy of one of its files",
       .decisions = {MakeDecision(DecisionKind::kKeepAll, "12")},
       .contents = "121",
       .pairs = {{0, 1}, {0, 2}, {2, 1}},
       .marks = {0, 0, 0}},
      {.name = "keep all that named two copies covers them",
       .decisions = {MakeDecision(DecisionKind::kKeepAll, "112")},
       .contents = "121",
       .pairs = {{0, 1}, {0, 2}, {2, 1}},
       .marks = {K, K, K}},
      {.name = "a pair settled as not a duplicate does not open a kept group",
       .decisions = {MakeDecision(DecisionKind::kKeepAll, "12"),
                     MakeDecision(DecisionKind::kNotDuplicate, "25")},
       .contents = "125",
       .pairs = {{0, 1}, {1, 2}},
       .marks = {K, N}},
      {.name = "another group's keep all stays closed",
       .decisions = {MakeDecision(DecisionKind::kKeepAll, "12"),
                     MakeDecision(DecisionKind::kKeepAll, "34")},
       .contents = "12345",
       .pairs = {{0, 1}, {2, 3}, {3, 4}},
       .marks = {K, 0, 0}},
      {.name = "no decision names these files",
       .decisions = {MakeDecision(DecisionKind::kNotDuplicate, "12")},
       .contents = "34",
       .pairs = {{0, 1}},
       .marks = {0}},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecisionBook book;
    book.decisions = c.decisions;
    const DecisionIndex index(book);
    // Counts the hash requests by file position; a file that is never asked about gets no entry,
    // so the loop below allows zero or one request.
    std::map<std::int32_t, int> asked;
    const auto hash_of = [&](std::int32_t file) -> std::optional<ContentHash> {
      ++asked[file];
      // The bounds-checked access makes a wrong file number throw instead of reading past the
      // string.
      const char digit = c.contents.at(static_cast<std::size_t>(file));
      if (digit == '?') return std::nullopt;
      return ParseContentHash(Hash(digit));
    };
    // Every file reports 100 bytes, the default size in MakeDecision, so size rules nothing out
    // here and content alone decides.
    EXPECT_EQ(index.Mark(
                  c.pairs, [](std::int32_t) { return 100; }, hash_of),
              c.marks);
    // However many pairs name a file, its bytes are hashed once.
    for (const auto& [file, count] : asked) EXPECT_EQ(count, 1) << "file " << file;
  }
}

TEST(DecisionMatch, OnlyFilesOfADecidedSizeAreHashed) {
  DecisionBook book;
  book.decisions = {MakeDecision(DecisionKind::kNotDuplicate, "12", 1, 100)};
  const DecisionIndex index(book);
  std::vector<std::int32_t> asked;
  // File 2 has a size that the decision does not hold, so the pair {1, 2} can be left open without
  // reading it. Its hash would equal that of file 1, which means only the size keeps it out.
  const std::vector<std::int64_t> sizes = {100, 100, 250};
  const auto marks = index.Mark(
      {{0, 1}, {1, 2}}, [&](std::int32_t file) { return sizes[static_cast<std::size_t>(file)]; },
      [&](std::int32_t file) {
        asked.push_back(file);
        return ParseContentHash(Hash(file == 0 ? '1' : '2'));
      });
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{N, 0}));
  // File 1 stands in both pairs yet appears once, and file 2 not at all. The comparison also fixes
  // the order of the requests.
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 1}));
}

TEST(DecisionMatch, NoDecisionAsksNothing) {
  // With an empty book both callbacks fail the test when called; their return values are there
  // only to satisfy the types. The pair must still get its mark of 0.
  const DecisionIndex index{DecisionBook{}};
  EXPECT_TRUE(index.Empty());
  const auto marks = index.Mark(
      {{0, 1}},
      [](std::int32_t) -> std::int64_t {
        ADD_FAILURE();
        return 0;
      },
      [](std::int32_t) -> std::optional<ContentHash> {
        ADD_FAILURE();
        return std::nullopt;
      });
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0}));
}

TEST(DecisionMatch, ContentHashesReadOnlyTheirOwnForm) {
  // The first 16 hex digits become the high half and the last 16 the low half.
  EXPECT_EQ(ParseContentHash("0123456789abcdef00000000000000ff"),
            (ContentHash{.high = 0x0123456789abcdefULL, .low = 0xff}));
  // In turn: empty, 31 digits, 33 digits, a sign at the start of either half, and a letter beyond
  // f. The signed ones have the right length of 32, so a length check alone would not stop them.
  for (const char* bad : {"", "0123456789abcdef00000000000000f",
                          "0123456789abcdef00000000000000fff", "+123456789abcdef00000000000000ff",
                          "0123456789abcdef-0000000000000ff", "0123456789abcdeg00000000000000ff"}) {
    EXPECT_FALSE(ParseContentHash(bad)) << bad;
  }
}

}  // namespace
}  // namespace duovex
