/*
 * Checks the text form of the removal journal by a round trip: records go to a file through the
 * append functions, ReadRemovalJournal reads it back, and the result is compared with what went
 * in. Damage gets in another way, as raw bytes added to the same file, so a broken line can stand
 * between good ones. Some broken lines carry a check value that no longer fits; others are sealed
 * with a fitting one, so that only their fields can give them away. Each test works in its own
 * temporary folder, and no state passes between them.
 */
#include "removal/removal_journal.h"

#include <gtest/gtest.h>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

// Gives the fields that the tests do not vary fixed values, so records differ in action, paths and
// method. The replaced file's fields keep their defaults; a test of link records has to set them
// itself.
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

// Adds the bytes as they are, with no line break or check value of its own. The length comes from
// the view, so NUL bytes get through, and the temporary stream closes at the end of the statement,
// before anything reads the file.
void Append(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(RemovalJournal, RecordsComeBackAsWrittenWhateverThePathsHold) {
  test::TempFolder folder;
  const std::string journal = folder.path() + kRemovalJournalName;
  // The second path holds a tab, a backslash, a line feed and a carriage return, which could be
  // mistaken for the format's own separators and escapes. The erased record has an empty
  // destination, which must come back as an empty field.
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
  // The settlements stand last in the file and belong to action 1, yet the result is 2: a later
  // line with a lower action does not pull the number back.
  EXPECT_EQ(content.last_action, 2);
  // One line per record: the escapes keep a path's line breaks out of the file's.
  const std::string text = test::ReadFile(journal);
  // Three removals and two settlements make five line breaks; an unescaped one in the second path
  // would make six.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

TEST(RemovalJournal, AMissingJournalIsEmpty) {
  test::TempFolder folder;
  // A journal that does not exist is read as an empty one, and last_action is then 0, below the 1
  // that the first actions here carry.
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
  const std::string good = RemovalLine(Removal(5, "/p/b.jpg", "/g/b.jpg"));
  std::string flipped = good;
  // "removed", a tab, the 5 and another tab fill indexes 0 to 9, so index 20 is the T between date
  // and time. It becomes a U, which still looks like text; the check value is what no longer fits.
  flipped[20] ^= 1;
  std::string bad_escape = good;
  // Both strings are four characters long, so the line keeps its length, but the path now has a
  // backslash followed by q.
  bad_escape.replace(bad_escape.find("/p/b"), 4, "/p\\q");
  // The noise needs its explicit length of 13, because it starts with a NUL byte at which a plain
  // C string would end.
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
    // The journal now holds action 4, the damage and action 6. Exactly two removals and one
    // warning mean that the reader found the next line's start again, even after 200000
    // characters.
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
  // These 30 characters end with the tab after the time, and no line break follows. The next
  // append therefore has to start a new line itself, or its record would be lost with the torn
  // one.
  Append(journal, good.substr(0, 30));  // a write torn by a crash
  AppendRemoval(journal, Removal(2, "/p/c.jpg", "/g/c.jpg"));
  const JournalContent content = ReadRemovalJournal(journal);
  EXPECT_EQ(content.removals.size(), 2u);
  EXPECT_EQ(content.warnings.size(), 1u);
  // The torn line named action 5, but a damaged line does not count towards the last action.
  EXPECT_EQ(content.last_action, 2);
}

// A line with a valid check value around whatever body a test gives it.
std::string SealedLine(const std::string& body) {
  // Eight hexadecimal digits, padded with zeros, and the closing NUL. The sum covers the body
  // alone, without the tab in front of the check value.
  char check[9];
  std::snprintf(check, sizeof check, "%08x",
                static_cast<unsigned>(XXH32(body.data(), body.size(), 0)));
  return body + "\t" + check + "\n";
}

TEST(RemovalJournal, ReplacementLinesKeepTheReplacedFilesModeTimesAndInode) {
  test::TempFolder folder;
  const std::string journal = folder.path() + kRemovalJournalName;
  std::vector<RemovalRecord> records;
  const RemovalMethod links[] = {RemovalMethod::kReflink, RemovalMethod::kHardLink,
                                 RemovalMethod::kSymLink};
  for (const RemovalMethod method : links) {
    RemovalRecord r = Removal(3, "/p/dupes/copy\tof\n.jpg", "/p/best/original.jpg", method);
    // Values at the edges: a mode with the set-user-ID bit, a negative time, nanoseconds that a
    // floating-point number would round, and the largest 64-bit inode number, which a signed type
    // could not hold.
    r.replaced = {.mode = 04755,
                  .atime_ns = -1234567890123,  // before 1970
                  .mtime_ns = 1500000000123456789,
                  .inode = 18446744073709551615u};
    records.push_back(r);
  }
  // The pending line is matched by the finished one for the same file that follows, so nothing may
  // be left as unfinished below.
  AppendPendingRemoval(journal, records[0]);
  for (const RemovalRecord& r : records) AppendRemoval(journal, r);
  const JournalContent content = ReadRemovalJournal(journal);
  EXPECT_TRUE(content.warnings.empty());
  EXPECT_EQ(content.removals, records);
  EXPECT_TRUE(content.unfinished.empty());
  // A moving removal's line is as it always was: no fields for the replaced file.
  const std::string moved = RemovalLine(Removal(1, "/p/a", "/g/a"));
  // Eight tabs separate nine fields: the eight of a removal and the check value.
  EXPECT_EQ(std::count(moved.begin(), moved.end(), '\t'), 8);
  // After a link replacement the thing to look at is at the original path, while a moved file is
  // found at its destination.
  EXPECT_EQ(PlaceOf(records[1]), records[1].original);
  EXPECT_EQ(PlaceOf(Removal(1, "/p/a", "/g/a")), "/g/a");
}

TEST(RemovalJournal, AReplacementLineWithoutItsFieldsIsDamaged) {
  const std::string head = "removed\t2\t2026-12-14T10:00:00\t";
  const std::string hash = "\t42\t0123456789abcdef0123456789abcdef\t/p/copy.jpg\t";
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {.name = "a link without the replaced file's fields",
       .body = head + "hardlink" + hash + "/p/best.jpg"},
      {.name = "a move with them", .body = head + "garbage" + hash + "/g/copy.jpg\t644\t1\t2\t3"},
      {.name = "a mode beyond 07777",
       .body = head + "symlink" + hash + "/p/best.jpg\t17777\t1\t2\t3"},
      {.name = "a mode that is not octal",
       .body = head + "symlink" + hash + "/p/best.jpg\t0x9\t1\t2\t3"},
      {.name = "no kept file", .body = head + "reflink" + hash + "\t644\t1\t2\t3"},
      {.name = "a time that is no number",
       .body = head + "reflink" + hash + "/p/best.jpg\t644\tnow\t2\t3"},
      {.name = "a negative inode", .body = head + "reflink" + hash + "/p/best.jpg\t644\t1\t2\t-3"},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    const std::string journal = folder.path() + kRemovalJournalName;
    // The check value is made for the faulty body, so the line can be refused only for what its
    // fields say. Unsealed, every case would pass without the field checks being reached.
    Append(journal, SealedLine(c.body));
    const JournalContent content = ReadRemovalJournal(journal);
    EXPECT_TRUE(content.removals.empty()) << c.name;
    EXPECT_EQ(content.warnings.size(), 1u) << c.name;
  }
  // The same line whole reads.
  test::TempFolder folder;
  const std::string journal = folder.path() + kRemovalJournalName;
  // After the kept file come mode, access time, modification time and inode; 644 is read as octal
  // and gives 0644.
  Append(journal, SealedLine(head + "reflink" + hash + "/p/best.jpg\t644\t1\t2\t3"));
  ASSERT_EQ(ReadRemovalJournal(journal).removals.size(), 1u);
  EXPECT_EQ(ReadRemovalJournal(journal).removals[0].replaced,
            (ReplacedFile{.mode = 0644, .atime_ns = 1, .mtime_ns = 2, .inode = 3}));
}

}  // namespace
}  // namespace duovex

namespace duovex {
namespace {

TEST(RemovalJournal, DecidedLinesNameTheRuleAndLeaveTheRestAsBefore) {
  test::TempFolder folder;
  const std::string journal = folder.path() + kRemovalJournalName;
  const RemovalRecord removed = Removal(3, "/p/copy\tof.jpg", "/g/copy\tof.jpg");
  AppendPendingRemoval(journal, removed);
  const DecisionRecord decided{.action = 3,
                               .time = removed.time,
                               .original = removed.original,
                               .rule = "kept: preferred folder 1 of 2"};
  // The decision is written between the pending line and the finished one, and must not keep those
  // two from being paired.
  AppendDecision(journal, decided);
  AppendRemoval(journal, removed);
  // A decided line cut short is damaged like any other.
  std::string damaged = DecisionLine(decided);
  // Picks a character that surely differs from the one there: 0 becomes 1, and anything else
  // becomes 0.
  damaged.back() = damaged.back() == '0' ? '1' : '0';
  Append(journal, damaged + "\n");

  const JournalContent content = ReadRemovalJournal(journal);
  EXPECT_EQ(content.decisions, std::vector<DecisionRecord>{decided});
  EXPECT_EQ(content.removals, std::vector<RemovalRecord>{removed});
  EXPECT_TRUE(content.unfinished.empty());
  EXPECT_EQ(content.warnings.size(), 1u);
  EXPECT_EQ(content.last_action, 3);
}

}  // namespace
}  // namespace duovex
