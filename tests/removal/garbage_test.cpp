/*
 * Tests moving a picture into a garbage folder on real temporary files: the target name, the error
 * returned and what remains on disk. MoveToGarbage tries names one after another through a
 * replaceable move function, so some tests script or count that function instead of relying on the
 * file system. MoveWithoutReplacing and CopyThenRemove are also tested directly. Functions return
 * 0 or an errno value, and after a failure the source must still be there unchanged.
 */
#include "removal/garbage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

#include "removal/file_move.h"
#include "tests/support/permission_checks.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Looks at the link itself, so a symbolic link whose target is gone still counts as existing.
bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

struct Garbage {
  // Declared first because the initializers of the two paths below use it, and members are
  // initialized in order of declaration.
  test::TempFolder folder;
  std::string garbage = folder.MakeFolder("Garbage") + "/";
  std::string pics = folder.MakeFolder("Pics") + "/";
};

TEST(MoveToGarbage, KeepsTheNameOrTakesTheNextFreeNumber) {
  struct Case {
    const char* name;
    std::vector<std::string> taken;
    const char* expected;
  };
  // The number goes before the last dot, or at the end when there is none: a.b.gif becomes
  // a.b_0.gif. Counting starts at 0, and the plain name is preferred whenever it is free, even if
  // cat_0.jpg exists.
  const Case cases[] = {
      {.name = "cat.jpg", .taken = {}, .expected = "cat.jpg"},
      {.name = "cat.jpg", .taken = {"cat.jpg"}, .expected = "cat_0.jpg"},
      {.name = "cat.jpg", .taken = {"cat.jpg", "cat_0.jpg"}, .expected = "cat_1.jpg"},
      {.name = "cat.jpg", .taken = {"cat_0.jpg"}, .expected = "cat.jpg"},
      {.name = "a.b.gif", .taken = {"a.b.gif"}, .expected = "a.b_0.gif"},
      {.name = "README", .taken = {"README"}, .expected = "README_0"},
  };
  for (const Case& c : cases) {
    // New folders for each case, so names taken in one do not affect the next.
    Garbage g;
    // Each file holds its own name, so an overwritten one would show below.
    for (const std::string& taken : c.taken) g.folder.Write("Garbage/" + taken, "taken " + taken);
    const std::string source = g.folder.Write(std::string("Pics/") + c.name, "picture bytes");
    // The setting has no trailing '/'.
    EXPECT_EQ(MoveToGarbage(source, g.folder.path() + "Garbage"), 0) << c.expected;

    EXPECT_FALSE(Exists(source)) << c.expected;
    EXPECT_EQ(test::ReadFile(g.garbage + c.expected), "picture bytes") << c.expected;
    // Files already in the garbage folder are never overwritten.
    for (const std::string& taken : c.taken) {
      EXPECT_EQ(test::ReadFile(g.garbage + taken), "taken " + taken) << taken;
    }
  }
}

TEST(MoveToGarbage, GivesUpWhenTheFolderOrTheFileIsMissing) {
  Garbage g;
  const std::string source = g.folder.Write("Pics/cat.jpg", "picture bytes");
  // A missing garbage folder is an error and is not created; the listing below would show a new
  // folder or a stray file.
  EXPECT_EQ(MoveToGarbage(source, g.folder.path() + "NoSuchFolder"), ENOENT);
  EXPECT_EQ(test::ReadFile(source), "picture bytes");
  EXPECT_FALSE(Exists(g.folder.path() + "NoSuchFolder"));
  EXPECT_EQ(Names(g.folder.path()), (std::vector<std::string>{"Garbage", "Pics"}));

  EXPECT_EQ(MoveToGarbage(g.pics + "vanished.jpg", g.garbage), ENOENT);
  EXPECT_TRUE(Names(g.garbage).empty());
}

TEST(MoveToGarbage, NoNameCanLeaveTheGarbageFolder) {
  Garbage g;
  g.folder.Write("Pics/cat.jpg", "picture bytes");
  // The last components here are "..", "." and nothing at all, none of which names a file to put
  // into the folder. The returned codes are left open; what counts is that both folders look the
  // same afterwards.
  for (const std::string& path : {g.pics + "..", g.pics + ".", g.pics, std::string("/")}) {
    MoveToGarbage(path, g.garbage);
  }
  MoveToGarbage(g.pics + "cat.jpg", "");  // never the root folder
  EXPECT_TRUE(Names(g.garbage).empty());
  EXPECT_EQ(Names(g.folder.path()), (std::vector<std::string>{"Garbage", "Pics"}));
  EXPECT_EQ(Names(g.pics), (std::vector<std::string>{"cat.jpg"}));
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  // The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on each
  // run. The cast keeps the low 8 bits of each number.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(CopyThenRemove, CopiesFlushesAndRemovesTheSource) {
  const unsigned seed = 20261214;
  SCOPED_TRACE("seed " + std::to_string(seed));
  Garbage g;
  const std::string content = RandomBytes(300000, seed);  // several copy buffers
  const std::string source = g.folder.Write("Pics/big.bmp", content);
  ::chmod(source.c_str(), 0640);
  ASSERT_EQ(CopyThenRemove(source, g.garbage + "big.bmp"), 0);
  EXPECT_FALSE(Exists(source));
  EXPECT_EQ(test::ReadFile(g.garbage + "big.bmp"), content);
  // The copy must carry the mode of the source: 0640 is read and write for the owner and read for
  // the group. The mask drops bits such as set-user-ID from the comparison.
  EXPECT_EQ(fs::status(g.garbage + "big.bmp").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(CopyThenRemove, FailsWithoutTouchingAnything) {
  Garbage g;
  const std::string source = g.folder.Write("Pics/cat.jpg", "picture bytes");
  g.folder.Write("Garbage/cat.jpg", "older cat");
  // A taken target, a missing source, a missing target folder and a folder as source each have
  // their own code. MoveToGarbage depends on EEXIST being distinct, since it alone leads to
  // another name.
  EXPECT_EQ(CopyThenRemove(source, g.garbage + "cat.jpg"), EEXIST);
  EXPECT_EQ(test::ReadFile(source), "picture bytes");
  EXPECT_EQ(test::ReadFile(g.garbage + "cat.jpg"), "older cat");

  EXPECT_EQ(CopyThenRemove(g.pics + "vanished.jpg", g.garbage + "vanished.jpg"), ENOENT);
  EXPECT_EQ(CopyThenRemove(source, g.folder.path() + "NoSuchFolder/cat.jpg"), ENOENT);
  EXPECT_EQ(CopyThenRemove(g.pics, g.garbage + "Pics"), EISDIR);
  // The failed calls may not leave an empty or partial target behind.
  EXPECT_EQ(Names(g.garbage), (std::vector<std::string>{"cat.jpg"}));
  EXPECT_EQ(test::ReadFile(source), "picture bytes");
}

// Only a taken name is worth another name; any other failure ends the attempt at its first
// try. The move is scripted: try k gets results[k], the last result repeating.
TEST(MoveToGarbage, TriesAnotherNameOnlyWhileTheNameIsTaken) {
  struct Case {
    const char* name;
    std::vector<int> results;
    std::vector<std::string> targets;
    int returned;
  };
  const Case cases[] = {
      {.name = "free name", .results = {0}, .targets = {"cat.jpg"}, .returned = 0},
      {.name = "two names taken",
       .results = {EEXIST, EEXIST, 0},
       .targets = {"cat.jpg", "cat_0.jpg", "cat_1.jpg"},
       .returned = 0},
      {.name = "no permission", .results = {EACCES}, .targets = {"cat.jpg"}, .returned = EACCES},
      {.name = "read-only file system",
       .results = {EROFS},
       .targets = {"cat.jpg"},
       .returned = EROFS},
      {.name = "disk full while copying across",
       .results = {ENOSPC},
       .targets = {"cat.jpg"},
       .returned = ENOSPC},
      {.name = "taken, then no permission",
       .results = {EEXIST, EPERM},
       .targets = {"cat.jpg", "cat_0.jpg"},
       .returned = EPERM},
      {.name = "folder missing", .results = {ENOENT}, .targets = {"cat.jpg"}, .returned = ENOENT},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tried;
    const NoReplaceMove scripted = [&](const std::string& source, const std::string& target) {
      EXPECT_EQ(source, "/pics/cat.jpg");
      tried.push_back(target.substr(target.rfind('/') + 1));
      // The name was added just above, so the size is at least 1 and the index cannot go below 0.
      // With {EEXIST, EPERM} the first try gets results[0] and the second results[1]; a third
      // would get EPERM again.
      return c.results[std::min(tried.size(), c.results.size()) - 1];
    };
    EXPECT_EQ(MoveToGarbage("/pics/cat.jpg", "/trash", scripted), c.returned) << c.name;
    // Compares names, order and number of tries at once.
    EXPECT_EQ(tried, c.targets) << c.name;
  }
}

// The real move, counted.
struct CountedMove {
  int tries = 0;
  // The lambda holds the address of this object, so a copy's move would still count in the
  // original. Keep the object in place and alive while the function is in use.
  NoReplaceMove move = [this](const std::string& source, const std::string& target) {
    ++tries;
    return MoveWithoutReplacing(source, target);
  };
};

TEST(MoveToGarbage, AReadOnlyGarbageFolderCostsOneTry) {
  Garbage g;
  const std::string source = g.folder.Write("Pics/cat.jpg", "picture bytes");
  // Without write permission the folder can be listed and entered, but no name can be added.
  // EACCES therefore holds for whatever name is tried, and a second try would be pointless.
  fs::permissions(g.garbage, fs::perms::owner_read | fs::perms::owner_exec);
  // Root normally bypasses permission bits, so the expected failure would not happen; the test is
  // skipped if that cannot be changed.
  test::PermissionChecksApply checks;
  if (!checks.active()) GTEST_SKIP() << "cannot make permissions apply to root";
  CountedMove counted;
  EXPECT_EQ(MoveToGarbage(source, g.garbage, counted.move), EACCES);
  EXPECT_EQ(counted.tries, 1);
  EXPECT_EQ(test::ReadFile(source), "picture bytes");
}

TEST(MoveWithoutReplacing, RefusesAnExistingTarget) {
  Garbage g;
  const std::string source = g.folder.Write("Pics/cat.jpg", "picture bytes");
  g.folder.Write("Garbage/cat.jpg", "older cat");
  EXPECT_EQ(MoveWithoutReplacing(source, g.garbage + "cat.jpg"), EEXIST);
  EXPECT_EQ(test::ReadFile(source), "picture bytes");
  EXPECT_EQ(test::ReadFile(g.garbage + "cat.jpg"), "older cat");
}

// A garbage folder on another file system (tmpfs in /dev/shm), when the machine has one.
class OtherFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/dev/shm/duovex-garbage-XXXXXX";
    struct stat shm {
    }, tmp{};
    // Equal st_dev means one file system, where a plain rename would work and nothing would be
    // copied. mkdtemp comes last, so a folder is made only when the test can use it, and it writes
    // the final name into pattern, which is why that is an array.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(g_.folder.path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || !::mkdtemp(pattern)) {
      GTEST_SKIP() << "no second file system to move across";
    }
    other_ = std::string(pattern) + "/";
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a skip in SetUp; other_ is then still empty and there
    // is nothing to remove.
    if (!other_.empty()) fs::remove_all(other_);
  }
  Garbage g_;
  std::string other_;
};

TEST_F(OtherFileSystem, MoveCopiesAcrossAndStillNeverReplaces) {
  const std::string source = g_.folder.Write("Pics/cat.jpg", "picture bytes");
  { std::ofstream(other_ + "cat.jpg") << "older cat"; }
  // cat.jpg is taken on the other file system, so the first try must fail there and the second
  // arrive as cat_0.jpg.
  MoveToGarbage(source, other_);
  EXPECT_FALSE(Exists(source));
  EXPECT_EQ(test::ReadFile(other_ + "cat.jpg"), "older cat");
  EXPECT_EQ(test::ReadFile(other_ + "cat_0.jpg"), "picture bytes");
}

// Across file systems every try copies and flushes the whole file before the source turns
// out to be unremovable: one try, and no copy left behind.
TEST_F(OtherFileSystem, AnUnremovableSourceCostsOneCopy) {
  const std::string source = g_.folder.Write("Pics/cat.jpg", "picture bytes");
  // Removing a file needs write permission on its folder, not on the file. The source can thus
  // still be read and copied, and the failure comes only at the removal.
  fs::permissions(g_.pics, fs::perms::owner_read | fs::perms::owner_exec);
  test::PermissionChecksApply checks;
  if (!checks.active()) GTEST_SKIP() << "cannot make permissions apply to root";
  CountedMove counted;
  EXPECT_EQ(MoveToGarbage(source, other_, counted.move), EACCES);
  EXPECT_EQ(counted.tries, 1);
  EXPECT_EQ(test::ReadFile(source), "picture bytes");
  // The finished copy must be deleted again, or the picture would exist twice.
  EXPECT_TRUE(fs::is_empty(other_));
}

}  // namespace
}  // namespace duovex
