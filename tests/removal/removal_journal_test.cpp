/*
 * Writes removal journals, some of them damaged on purpose, and checks what reading them gives
 * back. Good records go through AppendRemoval and AppendSettlement, damage through a raw append,
 * and ReadRemovalJournal then returns the records, the warnings and the last action number. The
 * journal is a text file with one record per line, so most cases turn on where a line ends and
 * whether its neighbours survive.
 */
#include "removal/removal_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

// Time, size and hash are fixed, so records differ just in what a test passes in.
RemovalRecord Removal(std::int64_t action, std::string original, std::string destination,
                      RemovalMethod method = RemovalMethod::kGarbage) {
  return {.action = action,
          .time = "2026-12-14T10:00:00",
          .method = method,
          .size = 42,
          .hash = "0123456789abcdef0123456789abcdef",
          .original = std::move(original),
          .destination = std::move(destination)};
}

// Adds bytes as they are, without the journal's own writer. The length comes from the view, so NUL
// bytes are written too, and no line end is added.
void Append(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(RemovalJournal, RecordsComeBackAsWrittenWhateverThePathsHold) {
  test::TempFolder folder;
  const std::string journal = folder.path() + kRemovalJournalName;
  // The second path holds a tab, a backslash, a line feed and a carriage return, characters that
  // would break a line-based file if written raw. The erased file has an empty destination, which
  // must come back empty.
  const RemovalRecord records[] = {
      Removal(1, "/p/plain.jpg", "/g/plain.jpg"),
      Removal(1, "/p/tab\there\\and\nline\r.jpg", "/g/x.jpg", RemovalMethod::kTrash),
      Removal(2, "/p/erased.jpg", "", RemovalMethod::kErased),
  };
  for (const RemovalRecord& record : records) AppendRemoval(journal, record);
  const SettlementRecord settled{.action = 1,
                                 .time = "2026-12-14T11:00:00",
                                 .kind = Settlement::kRestored,
                                 .destination = "/g/plain.jpg",
                                 .restored_to = "/p/plain_0.jpg"};
  AppendSettlement(journal, settled);
  const SettlementRecord missing{.action = 1,
                                 .time = "2026-12-14T11:00:00",
                                 .kind = Settlement::kMissing,
                                 .destination = "/g/x.jpg",
                                 .restored_to = ""};
  AppendSettlement(journal, missing);

  const JournalContent content = ReadRemovalJournal(journal);
  EXPECT_TRUE(content.warnings.empty());
  EXPECT_EQ(content.removals, std::vector<RemovalRecord>(std::begin(records), std::end(records)));
  EXPECT_EQ(content.settlements, (std::vector<SettlementRecord>{settled, missing}));
  // The highest action number counts, not the latest line's: the settlements were written last and
  // carry 1.
  EXPECT_EQ(content.last_action, 2);
  // One line per record: the escapes keep a path's line breaks out of the file's.
  const std::string text = test::ReadFile(journal);
  // Three removals and two settlements make five line breaks. An unescaped one from the second
  // path would make six.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

TEST(RemovalJournal, AMissingJournalIsEmpty) {
  test::TempFolder folder;
  const JournalContent content = ReadRemovalJournal(folder.path() + "none");
  EXPECT_TRUE(content.removals.empty());
  EXPECT_EQ(content.last_action, 0);
}

// Each kind of damage costs its own line only; the lines around it stay usable, and a line
// appended after a torn end stands on its own.
TEST(RemovalJournal, DamagedLinesAreSkippedWithAWarningNamingThem) {
  struct Case {
    const char* name;
    std::string damage;  // written as line 2
  };
  // RemovalLine ends with a line break, so the copies made from it fill exactly one line. Its
  // action number, 5, must not show up in the results.
  const std::string good = RemovalLine(Removal(5, "/p/b.jpg", "/g/b.jpg"));
  std::string flipped = good;
  // Changes a single bit and leaves the length alone, so the line still looks much like a good
  // one.
  flipped[20] ^= 1;
  std::string bad_escape = good;
  // Swaps four bytes for four: /p/b.jpg becomes /p\q.jpg, with a backslash sequence in the path.
  bad_escape.replace(bad_escape.find("/p/b"), 4, "/p\\q");
  // The noise starts with a NUL, which would end a plain C string, so its length is given: three
  // bytes, seven letters and three tabs make 13.
  const Case cases[] = {
      {.name = "one bit flipped", .damage = flipped},
      {.name = "a hand-edited path", .damage = bad_escape},
      {.name = "cut short", .damage = good.substr(0, good.size() / 2) + "\n"},
      {.name = "binary noise", .damage = std::string("\0\xff\x01garbage\t\t\t", 13) + "\n"},
      {.name = "an over-long line", .damage = std::string(200000, 'x') + "\n"},
      {.name = "unknown record", .damage = "kept\t1\t2\tdeadbeef\n"},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string journal = folder.path() + kRemovalJournalName;
    AppendRemoval(journal, Removal(4, "/p/a.jpg", "/g/a.jpg"));
    Append(journal, c.damage);
    AppendRemoval(journal, Removal(6, "/p/c.jpg", "/g/c.jpg"));
    const JournalContent content = ReadRemovalJournal(journal);
    ASSERT_EQ(content.removals.size(), 2u) << c.name;
    EXPECT_EQ(content.removals[0].original, "/p/a.jpg") << c.name;
    EXPECT_EQ(content.removals[1].original, "/p/c.jpg") << c.name;
    ASSERT_EQ(content.warnings.size(), 1u) << c.name;
    EXPECT_EQ(content.warnings[0],
              "The removal journal " + journal + " has a damaged line 2; it is skipped.")
        << c.name;
  }

  test::TempFolder folder;
  const std::string journal = folder.path() + kRemovalJournalName;
  AppendRemoval(journal, Removal(1, "/p/a.jpg", "/g/a.jpg"));
  // Thirty bytes and no line end. The next append has to start a new line, or its record would be
  // joined to the torn one and lost with it.
  Append(journal, good.substr(0, 30));  // a write torn by a crash
  AppendRemoval(journal, Removal(2, "/p/c.jpg", "/g/c.jpg"));
  const JournalContent content = ReadRemovalJournal(journal);
  EXPECT_EQ(content.removals.size(), 2u);
  EXPECT_EQ(content.warnings.size(), 1u);
  // The torn line came from action 5, so a 2 shows that its number was not taken over.
  EXPECT_EQ(content.last_action, 2);
}

}  // namespace
}  // namespace duovex
