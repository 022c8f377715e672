// The commit record read as untrusted input, and the start-up recovery of sets that a kill
// interrupted, including a set with a member this version does not know.

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "db/commit_record.h"
#include "db/commit_recovery.h"
#include "db/commit_set.h"
#include "tests/db/db_fixtures.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

FileDigest DigestOf(const std::string& bytes) {
  FileDigest digest;
  digest.Extend(bytes.data(), bytes.size());
  return digest;
}

// The set covers an empty file and a name with a space in it, which must survive although a space
// also separates the fields of a line.
const std::vector<CommitEntry> kEntries = {{.name = "DBase.nmb", .digest = DigestOf("1234")},
                                           {.name = "DBase.lst", .digest = DigestOf("")},
                                           {.name = "DBase stamp", .digest = DigestOf("xyz")}};

TEST(CommitRecord, ReadsBackWhatItWrote) {
  const std::string text = FormatCommitRecord(kEntries);
  // The 4 after the header line is the size of the first entry, whose content is "1234".
  EXPECT_TRUE(text.starts_with("duovex-commit 1\n4 "));
  EXPECT_EQ(ParseCommitRecord(text), kEntries);
  // A record of no entries is still a record: it reads back as an empty list, not as nullopt.
  EXPECT_EQ(ParseCommitRecord(FormatCommitRecord({})), std::vector<CommitEntry>{});
}

TEST(CommitRecord, AnythingButAWholeRecordIsNoRecord) {
  const std::string good = FormatCommitRecord(kEntries);
  // A record whose own checksum is right but whose content is wrong.
  const auto sealed = [](std::string body) {
    // Formatting an empty record and keeping its text up to the first line break yields a valid
    // header line.
    const std::string whole = FormatCommitRecord({});
    const std::string header = whole.substr(0, whole.find('\n') + 1);
    // The checksum covers the header and the body but not the end line. With it correct, a
    // rejection must come from the content of the body.
    FileDigest digest = DigestOf(header + body);
    char end[16];
    // "end ", eight hex digits, the line break and the terminating zero take 14 bytes, which fit
    // in the 16.
    std::snprintf(end, sizeof end, "end %08x\n", static_cast<unsigned>(digest.crc));
    return header + body + end;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  // The first five rows damage the text itself, the rest are sealed and so carry a matching
  // checksum. Offset 20 lies behind the 16 bytes of the header line and the "4 ", so it hits a
  // digit of the first entry's checksum; choosing between "1" and "0" makes sure that the byte
  // really changes. In the row with another header, 15 is the length of "duovex-commit 1".
  const Case cases[] = {
      {.name = "empty", .text = ""},
      {.name = "cut before the end line", .text = good.substr(0, good.rfind("end"))},
      {.name = "cut inside the end line", .text = good.substr(0, good.size() - 3)},
      {.name = "one byte changed",
       .text = std::string(good).replace(20, 1, good[20] == '0' ? "1" : "0")},
      {.name = "another header", .text = "duovex-commit 2" + good.substr(15)},
      {.name = "name leaves the folder", .text = sealed("4 00000000 ../DBase.nmb\n")},
      {.name = "name is a folder path", .text = sealed("4 00000000 /etc/passwd\n")},
      {.name = "name is dot dot", .text = sealed("4 00000000 ..\n")},
      {.name = "name twice", .text = sealed("4 00000000 a\n4 00000000 a\n")},
      {.name = "negative size", .text = sealed("-4 00000000 a\n")},
      {.name = "size too big", .text = sealed("99999999999999999999 00000000 a\n")},
      {.name = "short checksum", .text = sealed("4 0000000 a\n")},
      {.name = "no name", .text = sealed("4 00000000\n")},
      {.name = "oversized", .text = sealed(std::string(kMaxCommitRecordSize, 'a') + "\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommitRecord(c.text), std::nullopt) << c.name;
}

// Each test lays out the files as an interrupted commit would leave them, lets recovery run, and
// compares contents and the complete list of names. By default recovery is told of the members a
// and b only.
class CommitRecovery : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.data() + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    folder_.Write(name, bytes);
  }
  std::string Read(const std::string& name) const { return folder_.Read(name); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.data())) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted to make them
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  Recovery Recover(const std::vector<const char*>& members = {"a", "b"}) const {
    return RecoverCommit(folder_.data(), "set.commit", members, nullptr);
  }

  test::DataFolder folder_;
};

// A later version may add a member to the set; the record, not the list this version knows,
// says what belongs to the commit, so the set is still finished whole.
TEST_F(CommitRecovery, ACompleteRecordIsFinishedWholeWithAMemberThisVersionDoesNotKnow) {
  Write("a", "old a");
  Write("b", "old b");
  Write("stamp", "old stamp");
  Write("a.new", "new a");
  Write("stamp.new", "new stamp");
  Write("b", "new b");  // already renamed before the kill
  Write("set.commit", FormatCommitRecord({{.name = "a", .digest = DigestOf("new a")},
                                          {.name = "b", .digest = DigestOf("new b")},
                                          {.name = "stamp", .digest = DigestOf("new stamp")}}));
  // Two temporaries still have to take their final names, while b has none left and must be
  // accepted by its own content instead of counting as incomplete.
  EXPECT_EQ(Recover(), Recovery::kRolledForward);
  EXPECT_EQ(Read("a"), "new a");
  EXPECT_EQ(Read("b"), "new b");
  EXPECT_EQ(Read("stamp"), "new stamp");
  // The full listing also shows that the temporaries and set.commit are gone.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "stamp"}));
}

TEST_F(CommitRecovery, AnIncompleteMemberOrRecordLeavesTheOldSet) {
  struct Case {
    const char* name;
    std::string record;
  };
  const std::string full = FormatCommitRecord(
      {{.name = "a", .digest = DigestOf("new a")}, {.name = "b", .digest = DigestOf("new b")}});
  // In the first row b.new holds 5 bytes but the record promises the 14 of "new b and more".
  // Although a.new is whole, a must stay old too, since a set changes completely or not at all.
  // The second row loses the line break and the last checksum digit.
  const Case cases[] = {
      {.name = "member shorter than recorded",
       .record = FormatCommitRecord({{.name = "a", .digest = DigestOf("new a")},
                                     {.name = "b", .digest = DigestOf("new b and more")}})},
      {.name = "record cut short", .record = full.substr(0, full.size() - 2)},
      {.name = "record without its end line", .record = "duovex-commit 1\n5 00000000 a\n"},
  };
  // The rows share one folder and recovery removes the temporaries and the record, so every file
  // is written anew for each row.
  for (const Case& c : cases) {
    Write("a", "old a");
    Write("b", "old b");
    Write("a.new", "new a");
    Write("b.new", "new b");
    Write("set.commit", c.record);
    EXPECT_EQ(Recover(), Recovery::kRolledBack) << c.name;
    EXPECT_EQ(Read("a"), "old a") << c.name;
    EXPECT_EQ(Read("b"), "old b") << c.name;
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"})) << c.name;
  }
}

TEST_F(CommitRecovery, WithoutARecordOnlyStrayTemporariesGo) {
  Write("a", "old a");
  Write("a.new", "half of a new");
  Write("other.new", "not ours");
  // The result is kNone even though a.new is deleted. Its name belongs to a member, whereas
  // other.new matches none and must stay.
  EXPECT_EQ(Recover(), Recovery::kNone);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "other.new"}));
}

// A commit whose renames failed part way (its record stays for the next start) is finished
// before the next save of the same process writes a member's temporary anew.
TEST_F(CommitRecovery, TheNextSaveFinishesALeftoverCommitFirst) {
  Write("a", "new a");
  Write("b", "old b");
  Write("b.new", "new b");
  Write("set.commit", FormatCommitRecord({{.name = "a", .digest = DigestOf("new a")},
                                          {.name = "b", .digest = DigestOf("new b")}}));
  // The constructor itself performs the recovery: b is already new before any member has been
  // added.
  CommitSet set(folder_.data(), "set.commit", nullptr);
  EXPECT_EQ(Read("b"), "new b");
  // The length 8 is that of "newest a" without its terminating zero. Only a joins this second
  // commit.
  set.Add("a").Write("newest a", 8);
  set.Commit();
  EXPECT_EQ(Read("a"), "newest a");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace duovex
