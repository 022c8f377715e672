// duovex-cli scan --auto-delete with the garbage folder's extras, on a real file system:
// folder structure kept in the garbage folder, sidecars moved with their pictures, the
// byte-identical copy replaced by a hard, symbolic or reflink, and undo bringing every byte
// back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_tree.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

// Deletes duplicates for real in temporary picture trees and checks where the files went, what was
// reported and whether undo restores the tree. The usual path is Snapshot, auto-delete, checks on
// the result, Undo, and a second Snapshot that must equal the first. Snapshot covers paths, bytes
// and modification times but not how names share storage, so the link tests also look at inodes
// and link counts. The reflink tests depend on the file system: one probes for clones and may be
// skipped, the other builds its tree on tmpfs.
constexpr long kTmpfsMagic = 0x01021994;

// Every regular file below `folder` with its bytes and modification time.
struct FileState {
  std::string bytes;
  std::int64_t mtime_ns = 0;
  // Lets whole snapshots be compared with one EXPECT_EQ: a lost, added, altered or re-dated file
  // makes the maps differ.
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> Snapshot(const std::string& folder) {
  std::map<std::string, FileState> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link is not a regular file and is left out. A
    // copy still replaced by one would therefore be missing from the snapshot after undo.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    files[entry.path().string()] = {
        .bytes = ReadFile(entry.path().string()),
        .mtime_ns =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  }
  return files;
}

// Describes a link itself, not its target. If the call fails, the zeroed structure is returned.
struct stat Lstat(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// Finds out by trying: it clones one small file onto another. Both probes are deleted before it
// returns, so they do not appear in a snapshot or scan of the same folder.
bool ClonesWork(const std::string& folder) {
  const std::string a = folder + "/probe-a";
  const std::string b = folder + "/probe-b";
  { std::ofstream(a) << "probe"; }
  const int from = ::open(a.c_str(), O_RDONLY);
  const int to = ::open(b.c_str(), O_WRONLY | O_CREAT, 0600);
  // The ioctl is made on the destination with the source as its argument, and only if both files
  // could be opened.
  const bool works = from >= 0 && to >= 0 && ::ioctl(to, FICLONE, from) == 0;
  ::close(from);
  ::close(to);
  ::unlink(a.c_str());
  ::unlink(b.c_str());
  return works;
}

class FileActionsTest : public ::testing::Test {
 protected:
  CliResult AutoDelete(const std::vector<std::string>& extra) const {
    return AutoDeleteIn(tree, extra);
  }
  // Takes the tree as a parameter for the test that builds a new one for each case.
  static CliResult AutoDeleteIn(const CliTree& tree, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"scan",        "--home",        tree.home, "--new",
                                     tree.pictures, "--auto-delete", "--yes",   "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
  static CliResult Undo(const CliTree& tree) { return RunCli({"undo", "--home", tree.home}); }
  // The pair of byte copies: which of the two was replaced, by the other.
  static std::pair<std::string, std::string> ReplacedAndKept(const CliTree& tree) {
    const std::string a = tree.Path("sunset.jpg");
    const std::string b = tree.Path("sunset copy.jpg");
    // The inode change time tells which name was replaced, as a program cannot set it back the way
    // it can the modification time. Hard-linked names share one inode and so one time; they come
    // back as a, b, and the checks made on them read the same either way.
    const bool b_replaced = Lstat(b).st_ctim.tv_sec * 1000000000 + Lstat(b).st_ctim.tv_nsec >
                            Lstat(a).st_ctim.tv_sec * 1000000000 + Lstat(a).st_ctim.tv_nsec;
    return b_replaced ? std::pair{b, a} : std::pair{a, b};
  }

  CliTree tree;
};

TEST_F(FileActionsTest, KeepStructurePutsFilesUnderTheirFoldersAndUndoBringsEveryByteBack) {
  const std::map<std::string, FileState> before = Snapshot(tree.pictures);
  const CliResult result = AutoDelete({"--garbage-keep-structure"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The scanned folder's own name heads the kept structure, so small/ is found below pictures/ and
  // not directly in the garbage folder.
  const std::string garbage = tree.home + "/Garbage/pictures/";
  EXPECT_TRUE(fs::exists(garbage + "logo.gif"));
  EXPECT_TRUE(fs::exists(garbage + "small/sunset_half.jpg"));
  EXPECT_FALSE(fs::exists(tree.home + "/Garbage/sunset_half.jpg"));
  // Of the five forms of one picture four go, and of the GIF and ICO pair one: 4 + 1 = 5. The two
  // unrelated JPEGs stay.
  EXPECT_NE(result.err.find("Auto delete removed 5 files to the garbage folder"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(" moved to the garbage folder (freed once it is emptied).\n"),
            std::string::npos)
      << result.err;

  const CliResult undo = Undo(tree);
  EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
  EXPECT_EQ(Snapshot(tree.pictures), before);
}

TEST_F(FileActionsTest, SidecarsGoWithTheirPicturesAndComeBackWithUndo) {
  // Two ways of naming a sidecar: the whole file name plus an extension here, the extension
  // replaced in the next line. The third belongs to a picture without duplicates and has to stay.
  tree.folder.Write("pictures/logo.gif.xmp", "<x:xmpmeta/>\n");
  tree.folder.Write("pictures/sunset_q60.pp3", "[Exposure]\n");
  tree.folder.Write("pictures/forest.xmp", "kept with its picture");
  // Taken after the sidecars are written, so undo has to bring them back too.
  const std::map<std::string, FileState> before = Snapshot(tree.pictures);
  const CliResult result = AutoDelete({"--sidecars"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFile(tree.home + "/Garbage/logo.gif.xmp"), "<x:xmpmeta/>\n");
  EXPECT_EQ(ReadFile(tree.home + "/Garbage/sunset_q60.pp3"), "[Exposure]\n");
  EXPECT_TRUE(fs::exists(tree.Path("forest.xmp")));

  const CliResult undo = Undo(tree);
  EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
  EXPECT_NE(undo.out.find("Restored " + tree.Path("logo.gif.xmp") + "\n"), std::string::npos)
      << undo.out;
  EXPECT_EQ(Snapshot(tree.pictures), before);
}

TEST_F(FileActionsTest, SidecarsOfErasedPicturesStay) {
  tree.folder.Write("pictures/logo.gif.xmp", "edits");
  const CliResult result = AutoDelete({"--sidecars", "--erase"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_FALSE(fs::exists(tree.Path("logo.gif")));
  // The picture is gone for good, but its sidecar stays in place with its contents, even though
  // --sidecars was given.
  EXPECT_EQ(ReadFile(tree.Path("logo.gif.xmp")), "edits");
  EXPECT_NE(result.err.find(tree.Path("logo.gif.xmp") +
                            " is kept: sidecars are moved with their picture, never erased.\n"),
            std::string::npos)
      << result.err;
}

TEST_F(FileActionsTest, HardLinkAndSymbolicLinkReplaceOnlyTheByteCopy) {
  struct Case {
    const char* kind;
    bool hard;
  };
  for (const Case& c :
       {Case{.kind = "hardlink", .hard = true}, Case{.kind = "symlink", .hard = false}}) {
    SCOPED_TRACE(c.kind);
    // A new tree and home for each kind, so the second run does not start from what the first left
    // behind.
    CliTree each;
    const std::map<std::string, FileState> before = Snapshot(each.pictures);
    const CliResult result = AutoDeleteIn(each, {"--replace-with", c.kind});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Every file is still there; only the copy changed.
    for (const auto& [path, state] : before) EXPECT_TRUE(fs::exists(path)) << path;
    const auto [replaced, kept] = ReplacedAndKept(each);
    if (c.hard) {
      EXPECT_EQ(Lstat(replaced).st_ino, Lstat(kept).st_ino);
      // Exactly two names on the inode: no other file of the group was linked to it.
      EXPECT_EQ(Lstat(kept).st_nlink, 2u);
    } else {
      // ASSERT, because read_symlink below throws when the path is not a link.
      ASSERT_TRUE(fs::is_symlink(replaced));
      EXPECT_TRUE(fs::read_symlink(replaced).is_relative());
      EXPECT_EQ(fs::canonical(replaced), fs::canonical(kept));
    }
    EXPECT_NE(result.err.find("is kept: it is not byte-identical to"), std::string::npos)
        << result.err;
    // Only one of the five forms has the same bytes as another, so one file is replaced and the
    // rest are reported as kept.
    EXPECT_NE(result.err.find("Auto delete removed 1 file (replaced by "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(". Freed "), std::string::npos) << result.err;
    // The replaced copy was not moved here, so undo cannot simply move a file back.
    EXPECT_TRUE(fs::is_empty(each.home + "/Garbage"));

    const CliResult undo = Undo(each);
    EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_EQ(Snapshot(each.pictures), before);
    // Snapshot cannot see this: two names on one inode would show the right bytes as well. A count
    // of 1 proves that the copy is a separate file again.
    EXPECT_EQ(Lstat(replaced).st_nlink, 1u);
    EXPECT_FALSE(fs::is_symlink(replaced));
  }
}

TEST_F(FileActionsTest, ReflinkWhereTheFileSystemHasClones) {
  if (!ClonesWork(tree.pictures)) {
    GTEST_SKIP() << "the temporary folder's file system has no clones (reflinks)";
  }
  const std::map<std::string, FileState> before = Snapshot(tree.pictures);
  const CliResult result = AutoDelete({"--replace-with", "reflink"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto [replaced, kept] = ReplacedAndKept(tree);
  // A reflink is a file of its own that shares data blocks, so unlike a hard link it has another
  // inode.
  EXPECT_NE(Lstat(replaced).st_ino, Lstat(kept).st_ino);
  EXPECT_EQ(Snapshot(tree.pictures), before);  // the same bytes and times, shared blocks
  EXPECT_EQ(Undo(tree).exit_code, 0);
  EXPECT_EQ(Snapshot(tree.pictures), before);
}

// The tree on tmpfs, which has no clones: the pair is kept, the reason said, nothing changed.
TEST(FileActionsOnTmpfs, ReflinkFallsBackToKeepingThePair) {
  struct statfs info {};
  if (::statfs("/dev/shm", &info) != 0 || info.f_type != kTmpfsMagic ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no writable tmpfs at /dev/shm";
  }
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv; after this, old is only compared
  // with null.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", "/dev/shm", 1);
  {
    // Built while TMPDIR points to tmpfs. The variable is put back right after, so the program and
    // later tests see the usual value.
    const CliTree tree;
    if (old != nullptr) {
      ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    const std::map<std::string, FileState> before = Snapshot(tree.pictures);
    const CliResult result =
        RunCli({"scan", "--home", tree.home, "--new", tree.pictures, "--auto-delete", "--yes",
                "--quiet", "--replace-with", "reflink"});
    // Here the run fails, while the link test exits with 0 although it also keeps files, those
    // that are not byte-identical.
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("is kept: its file system does not support reflinks."),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Snapshot(tree.pictures), before);
    // Looks at every kind of entry directly in the folder, also those Snapshot skips, for a
    // working file left by the failed attempt.
    for (const auto& entry : fs::directory_iterator(tree.pictures)) {
      EXPECT_EQ(entry.path().filename().string().rfind(".duovex-", 0), std::string::npos)
          << entry.path();
    }
  }
}

}  // namespace
}  // namespace duovex::test
