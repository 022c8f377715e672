/*
 * Checks that the decisions file survives a round trip, damage and a newer version. WriteDecisions
 * and ReadDecisions work on a path, ParseDecisions on a text. Reading yields a book, a list of
 * warnings and a flag for a newer version, and the tests look at all three. Damage is judged line
 * by line, unlike a newer version, which voids the whole file.
 */
#include "decisions/decision_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "db/staged_file.h"
#include "tests/decisions/decision_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

using test::MakeDecision;

// The ids have gaps, and next_id is the highest id plus one, so it can be worked out again from
// the entries. The first path holds a tab, a backslash and both line break characters, which the
// file must escape, and one size needs more than 32 bits.
DecisionBook ThreeDecisions() {
  DecisionBook book;
  book.next_id = 9;
  book.decisions = {MakeDecision(DecisionKind::kNotDuplicate, "12", 2),
                    MakeDecision(DecisionKind::kKeepAll, "345", 5),
                    MakeDecision(DecisionKind::kNotDuplicate, "67", 8)};
  book.decisions[0].files[0].path = "/p/tab\there\\and\nline\r.jpg";
  book.decisions[2].files[1].size = 123456789012;
  return book;
}

std::vector<std::int64_t> Ids(const DecisionBook& book) {
  std::vector<std::int64_t> ids;
  for (const Decision& decision : book.decisions) ids.push_back(decision.id);
  return ids;
}

TEST(DecisionFile, DecisionsComeBackAsWrittenWhateverThePathsHold) {
  test::TempFolder folder;
  const std::string path = folder.path() + kDecisionsFileName;
  WriteDecisions(path, ThreeDecisions());
  const DecisionsRead read = ReadDecisions(path);
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_FALSE(read.newer_version);
  EXPECT_EQ(read.book, ThreeDecisions());
  EXPECT_FALSE(std::filesystem::exists(TemporaryPathOf(path)));
  // One line per decision after the header: the escapes keep line breaks out of the file's.
  const std::string text = test::ReadFile(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST(DecisionFile, AMissingFileIsNoDecisionAndNoWarning) {
  test::TempFolder folder;
  const DecisionsRead read = ReadDecisions(folder.path() + "none");
  EXPECT_TRUE(read.book.decisions.empty());
  EXPECT_EQ(read.book.next_id, 1);
  EXPECT_TRUE(read.warnings.empty());
}

struct DamageCase {
  const char* name;
  std::function<std::string(const std::string&)> damage;  // the good file's text -> damaged
  std::vector<std::int64_t> ids;                          // the decisions that still apply
  std::int64_t next_id;
  bool warned;
};

// `from` must occur in the text: otherwise find returns npos and replace throws, so a case cannot
// pass by leaving the file intact.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The start of line `n` (0 = the header).
std::size_t LineStart(const std::string& text, int n) {
  std::size_t at = 0;
  // The text needs at least n line breaks, because npos + 1 wraps round to 0 and the search would
  // start over.
  for (int i = 0; i < n; ++i) at = text.find('\n', at) + 1;
  return at;
}

TEST(DecisionFile, DamagedLinesAreSkippedWithOneWarningAndTheRestApply) {
  // A changed line fails its check even if it still reads well, as with the edited kind, and costs
  // one decision. Losing decision 8 leaves next_id at 9, because the header still holds it. In the
  // damaged header the 7 is not believed: the highest id, 8, gives 9 again, whereas 7 would lead
  // to a second 8. A copied line passes its check but repeats id 2, so it is dropped with a
  // warning. The header alone keeps next_id at 9, while an empty file starts at 1.
  const DamageCase cases[] = {
      {.name = "intact",
       .damage = [](const std::string& t) { return t; },
       .ids = {2, 5, 8},
       .next_id = 9,
       .warned = false},
      {.name = "truncated in the last line",
       .damage = [](const std::string& t) { return t.substr(0, t.size() - 20); },
       .ids = {2, 5},
       .next_id = 9,
       .warned = true},
      {.name = "one byte of a path changed",
       .damage = [](const std::string& t) { return ReplaceFirst(t, "/p/3.jpg", "/p/X.jpg"); },
       .ids = {2, 8},
       .next_id = 9,
       .warned = true},
      {.name = "kind edited by hand",
       .damage = [](const std::string& t) { return ReplaceFirst(t, "keep-all", "not-duplicate"); },
       .ids = {2, 8},
       .next_id = 9,
       .warned = true},
      {.name = "header damaged: ids from the entries",
       .damage = [](const std::string& t) { return ReplaceFirst(t, "\t9\t", "\t7\t"); },
       .ids = {2, 5, 8},
       .next_id = 9,
       .warned = true},
      {.name = "a line copied twice",
       .damage =
           [](const std::string& t) {
             const std::size_t a = LineStart(t, 1), b = LineStart(t, 2);
             return t + t.substr(a, b - a);
           },
       .ids = {2, 5, 8},
       .next_id = 9,
       .warned = true},
      {.name = "line ends of an editor",
       .damage =
           [](const std::string& t) {
             std::string out;
             for (const char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
           },
       .ids = {2, 5, 8},
       .next_id = 9,
       .warned = false},
      {.name = "binary garbage between lines",
       .damage =
           [](const std::string& t) {
             // The length of 8 has to be given, since the text starts with a zero byte and would
             // otherwise count as empty.
             return t.substr(0, LineStart(t, 2)) + std::string("\x00\xff\x01zz\t\t\n", 8) +
                    t.substr(LineStart(t, 2));
           },
       .ids = {2, 5, 8},
       .next_id = 9,
       .warned = true},
      {.name = "empty",
       .damage = [](const std::string&) { return std::string(); },
       .ids = {},
       .next_id = 1,
       .warned = false},
      {.name = "only the header",
       .damage = [](const std::string& t) { return t.substr(0, LineStart(t, 1)); },
       .ids = {},
       .next_id = 9,
       .warned = false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    const std::string path = folder.path() + kDecisionsFileName;
    WriteDecisions(path, ThreeDecisions());
    folder.Write(kDecisionsFileName, c.damage(test::ReadFile(path)));
    const DecisionsRead read = ReadDecisions(path);
    EXPECT_EQ(Ids(read.book), c.ids);
    EXPECT_EQ(read.book.next_id, c.next_id);
    // Several damaged lines would still share one warning. The test stops here on a wrong count,
    // because warnings[0] is read next.
    ASSERT_EQ(read.warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_NE(read.warnings[0].find(path), std::string::npos);
    }
    // The next save keeps every undamaged decision, and reads back clean.
    WriteDecisions(path, read.book);
    const DecisionsRead again = ReadDecisions(path);
    EXPECT_EQ(again.book, read.book);
    EXPECT_TRUE(again.warnings.empty());
  }
}

TEST(DecisionFile, AFileOfANewerVersionAppliesNothing) {
  const Decision decision = MakeDecision(DecisionKind::kNotDuplicate, "12", 1);
  const DecisionsRead read =
      ParseDecisions(DecisionsHeader(kDecisionsVersion + 1, 2) + DecisionLine(decision), "D");
  // The decision line is valid in the known format, yet it must not be applied, since its meaning
  // may have changed.
  EXPECT_TRUE(read.newer_version);
  EXPECT_TRUE(read.book.decisions.empty());
  ASSERT_EQ(read.warnings.size(), 1u);
  // rfind with position 0 looks at the start of the text only, so the warning has to begin with
  // the name passed in, "D".
  EXPECT_EQ(read.warnings[0].rfind("D was written by a newer version", 0), 0u);
  // An older header with a valid check reads as ours.
  const DecisionsRead ours =
      ParseDecisions(DecisionsHeader(kDecisionsVersion, 2) + DecisionLine(decision), "D");
  EXPECT_FALSE(ours.newer_version);
  EXPECT_EQ(ours.book.decisions.size(), 1u);
}

}  // namespace
}  // namespace duovex
