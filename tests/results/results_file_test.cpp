/*
 * Pins the text form of a saved result list from both sides: the exact bytes the formatter gives
 * and the values or errors the parser returns. A small sample of two files and one pair goes
 * through the formatter and back through the parser, while hand-built texts with the same record
 * layout supply loosely spaced and damaged input. The disk tests then compare written files with
 * the formatter's output in memory and look at what is left in the folder after a refused write.
 */
#include "results/results_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/error.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

// Spells out the record layout independently of the formatter, so the byte test has something to
// compare with. The `auto` parameter makes it a template that takes both the compact records of
// the sets and full fingerprint records. Every number, the last one included, is followed by a
// space, so two records can be joined without a separator.
std::string RecordText(const auto& r) {
  std::string text;
  for (std::int32_t v : {r.Height, r.Width, r.FileSize, r.MeanBlue, r.MeanGreen, r.MeanRed}) {
    text += std::to_string(v) + " ";
  }
  for (std::int32_t cell : r.Cells) text += std::to_string(cell) + " ";
  return text;
}

// The pair is {1, 0} rather than {0, 1}, so code that sorted the two indices would fail the tests.
// The space in the second path shows that a path runs to the end of its line, not to the next
// blank.
WorkingSets TwoFilesOnePair() {
  return test::MakeSets({{.path = "/pics/a.jpg", .record = test::MakeRecord(480, 640, 54321, 1)},
                         {.path = "/pics/b c.jpg", .record = test::MakeRecord(10, 12, 77, 2)}},
                        {{1, 0}});
}

// Only an extension of the last path component counts: "a.b.c" loses just ".c", and the dot in the
// folder "/d.x" leaves "list" without an extension, so one is appended. A lower-case ".rsl" is
// rewritten in upper case too.
TEST(ForceResultsExtension, ReplacesOrAppends) {
  struct Case {
    const char* chosen;
    const char* forced;
  };
  const Case cases[] = {
      {.chosen = "/d/list.txt", .forced = "/d/list.RSL"},
      {.chosen = "/d/list", .forced = "/d/list.RSL"},
      {.chosen = "/d/list.rsl", .forced = "/d/list.RSL"},
      {.chosen = "/d/list.RSL", .forced = "/d/list.RSL"},
      {.chosen = "/d/a.b.c", .forced = "/d/a.b.RSL"},
      {.chosen = "/d/list.", .forced = "/d/list.RSL"},
      {.chosen = "/d.x/list", .forced = "/d.x/list.RSL"},
  };
  for (const Case& c : cases) EXPECT_EQ(ForceResultsExtension(c.chosen), c.forced) << c.chosen;
}

TEST(FormatResultsFile, TwoFilesAndOnePairByteForByte) {
  const WorkingSets sets = TwoFilesOnePair();
  const std::string bytes = FormatResultsFile(sets);

  const std::string head = "2 1\r\n/pics/a.jpg\r\n/pics/b c.jpg\r\n";
  // Stops the test here on a wrong head, since the cuts below take its length as given.
  ASSERT_EQ(bytes.substr(0, head.size()), head);
  // One line of 612 numbers, each followed by one space, then the pair and the only CR LF.
  const std::string numbers = bytes.substr(head.size(), bytes.size() - head.size() - 5);
  // Each record has 306 numbers, six fields and 300 cells, so two records make 612.
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), ' '), 612);
  EXPECT_EQ(numbers.find_first_of("\r\n"), std::string::npos);
  // Seed 1 gives the means 11, 21 and 31, and cells that start at 1 and rise by 7: 1, 8 and so on.
  EXPECT_EQ(numbers.substr(0, 27), "480 640 54321 11 21 31 1 8 ");
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "1 0\r\n");
  EXPECT_EQ(bytes, head + RecordText(*sets.fingerprints[0]) + RecordText(*sets.fingerprints[1]) +
                       "1 0\r\n");
}

// The line break belongs to the pair line. With no pairs, nothing follows the space after the last
// cell, and a reader must accept such an ending.
TEST(FormatResultsFile, WithoutPairsEndsWithTheLastSpace) {
  WorkingSets sets = TwoFilesOnePair();
  sets.pairs.clear();
  const std::string bytes = FormatResultsFile(sets);
  EXPECT_EQ(bytes.substr(0, 5), "2 0\r\n");
  EXPECT_EQ(bytes.back(), ' ');
}

// Paths are stored one per line without quoting, so a CR or LF inside one would split it and shift
// all that follows. The formatter has to refuse it instead of writing a file that cannot be read
// back.
TEST(FormatResultsFile, RefusesPathsThatWouldBreakTheLines) {
  for (const char* path : {"/p/a\nb.jpg", "/p/a\rb.jpg"}) {
    WorkingSets sets = test::MakeSets({{.path = path, .record = test::MakeRecord(10, 10, 1)}}, {});
    EXPECT_THROW(FormatResultsFile(sets), Error);
  }
}

TEST(ParseResultsFile, ReadsBackWhatWasWritten) {
  const WorkingSets sets = TwoFilesOnePair();
  const ResultsFileContent content = ParseResultsFile(FormatResultsFile(sets), "r.RSL");
  ASSERT_EQ(content.paths.size(), 2u);
  EXPECT_EQ(content.paths[0], "/pics/a.jpg");
  EXPECT_EQ(content.paths[1], "/pics/b c.jpg");
  EXPECT_EQ(content.pairs, sets.pairs);
  ASSERT_EQ(content.records.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The parser returns full records while the sets hold compact ones, so the fields are compared
    // one by one.
    const FingerprintRecord& read = content.records[i];
    const CompactRecord& written = *sets.fingerprints[i];
    EXPECT_EQ(read.Height, written.Height);
    EXPECT_EQ(read.Width, written.Width);
    EXPECT_EQ(read.FileSize, written.FileSize);
    EXPECT_EQ(read.MeanBlue, written.MeanBlue);
    EXPECT_EQ(read.MeanGreen, written.MeanGreen);
    EXPECT_EQ(read.MeanRed, written.MeanRed);
    EXPECT_EQ(read.Cells, written.Cells);
    // An uncut picture's crop values, and not marked as cut, so a run recomputes it.
    EXPECT_EQ(read.CropTop, 0.0f);
    EXPECT_EQ(read.CropBottom, 1.0f);
    EXPECT_EQ(read.CropLeft, 0.0f);
    EXPECT_EQ(read.CropRight, 1.0f);
    EXPECT_NE(read.CropState, kCropStateDone);
  }
}

TEST(ParseResultsFile, AcceptsAnyWhiteSpaceAndSkipsTheRestOfCountAndPairLines) {
  const WorkingSets sets = TwoFilesOnePair();
  std::string numbers = RecordText(*sets.fingerprints[0]) + RecordText(*sets.fingerprints[1]);
  for (std::size_t i = 0; i < numbers.size(); i += 40) {
    // Only a position that holds a space is changed, so no number is cut in two.
    if (numbers[i] == ' ') numbers[i] = '\n';  // numbers spread over LF-ended lines
  }
  // The words after the two counts and after a pair's second index must be skipped. The two
  // indices of a pair may stand on different lines: "1", a line break and "0" still give {1, 0},
  // and the last two lines give {0, 1}.
  const std::string text = "2 2 remarks\n/pics/a.jpg\n/pics/b c.jpg\r\n" + numbers +
                           "\t1 \r\n 0 trailing words\r\n0\n1\n";
  const ResultsFileContent content = ParseResultsFile(text, "r.RSL");
  EXPECT_EQ(content.paths[1], "/pics/b c.jpg");
  EXPECT_EQ(content.records[1].Cells, sets.fingerprints[1]->Cells);
  const std::vector<PairEntry> expected = {{1, 0}, {0, 1}};
  EXPECT_EQ(content.pairs, expected);
}

struct DamageCase {
  const char* name;
  std::string text;
  const char* message;  // the expected end of the error text, after the file name
};

// Ends with a space and holds no line break, so records and the first pair appended to it stay on
// one line. The line numbers expected below depend on this.
std::string ValidRecord() { return RecordText(test::MakeRecord(10, 10, 100)); }

// One record with field `index` (0 Height, 1 Width, 2 FileSize, 3..5 means, 6.. cells) = value.
std::string RecordWith(int index, const std::string& value) {
  const FingerprintRecord record = test::MakeRecord(10, 10, 100);
  std::vector<std::string> fields;
  for (std::int32_t v : {record.Height, record.Width, record.FileSize, record.MeanBlue,
                         record.MeanGreen, record.MeanRed}) {
    fields.push_back(std::to_string(v));
  }
  for (std::int32_t cell : record.Cells) fields.push_back(std::to_string(cell));
  // The value is text, so a case can put in something that is no number at all, such as "1e3".
  // Index 305 is the last cell: 6 fields come first, then cells 0 to 299.
  fields[index] = value;
  std::string text;
  for (const std::string& field : fields) text += field + " ";
  return text;
}

TEST(ParseResultsFile, DamagedFilesGiveOneClearError) {
  const std::string two = "2 1\r\n/a.jpg\r\n/b.jpg\r\n";
  // Each text carries one fault and gives the full message expected, with its line. The count
  // 2000000000 fits in 32 bits, so it is refused for the file's length and not as a number. The
  // text with a NUL passes its length of 11, as the literal would otherwise end at the NUL. The
  // 700 spaces in the short record take it past the 612 bytes that 306 one-digit numbers need, so
  // the end is met while reading numbers.
  const DamageCase cases[] = {
      {.name = "empty", .text = "", .message = "line 1: Unexpected end of file"},
      {.name = "count not a number", .text = "x 0\r\n", .message = "line 1: Invalid numeric input"},
      {.name = "count with junk", .text = "2a 0\r\n", .message = "line 1: Invalid numeric input"},
      {.name = "negative file count", .text = "-1 0\r\n", .message = "line 1: Invalid count (-1)"},
      {.name = "negative pair count", .text = "0 -5\r\n", .message = "line 1: Invalid count (-5)"},
      {.name = "count beyond 32 bits",
       .text = "99999999999 0\r\n",
       .message = "line 1: Invalid numeric input"},
      {.name = "more files than the file holds",
       .text = "2000000000 0\r\n/a.jpg\r\n",
       .message = "line 2: File too short for 2000000000 files and 0 pairs"},
      // Refused before the paths are read: kept, they would cost many times the file's size.
      {.name = "paths without records",
       .text = "1000 0\r\n" +
               [] {
                 std::string paths;
                 // The paths come to 5890 bytes, far below the 612000 that 1000 records need even
                 // with one-digit numbers.
                 for (int i = 0; i < 1000; ++i) paths += "/" + std::to_string(i) + "\r\n";
                 return paths;
               }(),
       .message = "line 2: File too short for 1000 files and 0 pairs"},
      {.name = "empty path",
       .text = "1 0\r\n\r\n" + ValidRecord(),
       .message = "line 2: Empty path"},
      {.name = "path with NUL",
       .text = std::string("1 0\r\n/a\0b\r\n", 11) + ValidRecord(),
       .message = "line 2: Invalid path"},
      {.name = "path with a lone CR",
       .text = "1 0\r\n/a\rb.jpg\r\n" + ValidRecord(),
       .message = "line 2: Invalid path"},
      {.name = "path too long",
       .text = "1 0\r\n/" + std::string(5000, 'a') + "\r\n" + ValidRecord(),
       .message = "line 2: Path too long"},
      {.name = "path listed twice",
       .text = "2 0\r\n/a.jpg\r\n/a.jpg\r\n" + ValidRecord() + ValidRecord(),
       .message = "line 3: Path listed twice: /a.jpg"},
      {.name = "record cut short",
       .text = "1 0\r\n/a.jpg\r\n10 10 100" + std::string(700, ' '),
       .message = "line 3: Unexpected end of file"},
      {.name = "height zero",
       .text = two + RecordWith(0, "0") + ValidRecord() + "0 1\r\n",
       .message = "line 4: Height outside 1..2147483647 (0)"},
      {.name = "width negative",
       .text = two + ValidRecord() + RecordWith(1, "-3") + "0 1\r\n",
       .message = "line 4: Width outside 1..2147483647 (-3)"},
      {.name = "file size zero",
       .text = two + RecordWith(2, "0") + ValidRecord() + "0 1\r\n",
       .message = "line 4: FileSize outside 1..2147483647 (0)"},
      {.name = "mean above 255",
       .text = two + RecordWith(4, "256") + ValidRecord() + "0 1\r\n",
       .message = "line 4: Mean outside 0..255 (256)"},
      {.name = "cell negative",
       .text = two + ValidRecord() + RecordWith(305, "-1") + "0 1\r\n",
       .message = "line 4: Cell outside 0..255 (-1)"},
      {.name = "cell not a number",
       .text = two + RecordWith(100, "1e3") + ValidRecord() + "0 1\r\n",
       .message = "line 4: Invalid numeric input"},
      {.name = "pair index beyond the files",
       .text = two + ValidRecord() + ValidRecord() + "0 2\r\n",
       .message = "line 4: List index out of bounds (2)"},
      {.name = "pair index negative",
       .text = two + ValidRecord() + ValidRecord() + "-1 0\r\n",
       .message = "line 4: List index out of bounds (-1)"},
      {.name = "file paired with itself",
       .text = two + ValidRecord() + ValidRecord() + "1 1\r\n",
       .message = "line 4: File paired with itself (1)"},
      {.name = "pairs missing",
       .text = "2 3\r\n/a.jpg\r\n/b.jpg\r\n" + ValidRecord() + ValidRecord() + "0 1\r\n1 0\r\n",
       .message = "line 6: Unexpected end of file"},
  };
  for (const DamageCase& c : cases) {
    try {
      ParseResultsFile(c.text, "/home/u/list.RSL");
      // Reached only when nothing was thrown. It records a failure without ending the test, so the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const FormatError& error) {
      // The whole text is compared, so the file name and the line number are checked along with
      // the reason.
      EXPECT_EQ(std::string(error.what()),
                std::string("Results file /home/u/list.RSL, ") + c.message)
          << c.name;
    }
  }
}

// The announced counts decide where reading stops. With no pairs that is right after the last
// cell, even in the middle of a line.
TEST(ParseResultsFile, IgnoresTextAfterTheLastPair) {
  const std::string text = "1 0\r\n/a.jpg\r\n" + ValidRecord() + "garbage after the end";
  EXPECT_EQ(ParseResultsFile(text, "r.RSL").paths.size(), 1u);
}

TEST(WriteResultsFile, WritesTheFormattedBytesAndReplacesOnlyWhenComplete) {
  test::TempFolder folder;
  const WorkingSets sets = TwoFilesOnePair();
  const std::string path = folder.path() + "list.RSL";
  WriteResultsFile(path, sets);
  const std::string first = test::ReadFile(path);
  EXPECT_EQ(first, FormatResultsFile(sets));
  WriteResultsFile(path, sets);
  EXPECT_EQ(test::ReadFile(path), first);  // saving twice gives identical files

  // An existing file is replaced; no temporary file is left next to it.
  folder.Write("other.RSL", "old content that is longer than nothing");
  WriteResultsFile(folder.path() + "other.RSL", sets);
  EXPECT_EQ(test::ReadFile(folder.path() + "other.RSL"), first);
  // Just list.RSL and other.RSL may be there; a leftover temporary file would make it three.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 2u);

  // A file of several megabytes, written in pieces, has the same bytes.
  std::vector<test::SetsFile> many;
  // The file size 100000 + i differs for every record, so a piece that was lost, repeated or out
  // of order would change the bytes.
  for (int i = 0; i < 3000; ++i) {
    many.push_back({.path = "/pics/" + std::to_string(i) + ".jpg",
                    .record = test::MakeRecord(480, 640, 100000 + i, i)});
  }
  const WorkingSets large = test::MakeSets(many, {{0, 1}, {2999, 5}});
  WriteResultsFile(folder.path() + "large.RSL", large);
  EXPECT_EQ(test::ReadFile(folder.path() + "large.RSL"), FormatResultsFile(large));
  // Removed so that the second count of the folder's entries is again two.
  std::filesystem::remove(folder.path() + "large.RSL");

  EXPECT_THROW(WriteResultsFile(folder.path() + "missing/list.RSL", sets), IoError);
  // A refused file leaves neither a partial file nor a damaged old one behind.
  const WorkingSets broken =
      test::MakeSets({{.path = "/a\nb.jpg", .record = test::MakeRecord(10, 10, 1)}}, {});
  // The target already holds a good list, so this shows that a refusal comes before the old
  // content is touched.
  EXPECT_THROW(WriteResultsFile(path, broken), Error);
  EXPECT_EQ(test::ReadFile(path), first);
  entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 2u);
  EXPECT_THROW(ReadResultsFile(folder.path() + "missing.RSL"), IoError);
  EXPECT_EQ(ReadResultsFile(path).paths.size(), 2u);
  // A FIFO would block an ordinary open until a writer came.
  const std::string fifo = folder.path() + "pipe.RSL";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A missing file gives IoError, but a path that exists and is no regular file gives FormatError.
  EXPECT_THROW(ReadResultsFile(fifo), FormatError);
}

}  // namespace
}  // namespace duovex
