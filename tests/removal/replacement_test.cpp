// Replacing a file of a byte-identical pair by a link to the kept file: each kind of link on a
// real file system, the pairs that must be kept, the undo that makes the file independent
// again, and a kill after each step with the journal and the disk agreeing afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "removal/removal.h"
#include "removal/removal_journal.h"
#include "removal/replacement.h"
#include "removal/undo.h"
#include "tests/db/step_kill.h"
#include "tests/removal/removal_home.h"
#include "tests/support/permission_checks.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Compared with the f_type that statfs reports, to make sure a test really runs on tmpfs.
constexpr long kTmpfsMagic = 0x01021994;

// Truncates and rewrites an existing file in place, so its inode stays and each hard link or
// symbolic link to it shows the new bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Describes the path itself: for a symbolic link, the link's own inode, times and type. The word
// struct is needed in the return type because stat is also the name of a function.
struct stat Lstat(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// Follows symbolic links, so it describes the file that a reader of the path would get. Comparing
// an Lstat inode with a Stat inode tells a link from its target.
struct stat Stat(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

// The access time lies 100 seconds before the modification time and the nanoseconds differ, so
// swapped or rounded times would show. For 1500000000 the access time is 1499999900.
void SetTimes(const std::string& path, std::int64_t mtime_sec) {
  const struct timespec times[2] = {{.tv_sec = mtime_sec - 100, .tv_nsec = 7},
                                    {.tv_sec = mtime_sec, .tv_nsec = 123456789}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A replaced file and its kept copy: 200 kB of the same bytes, the replaced one with its own
// mode and times.
struct ReplaceHome : test::RemovalHome {
  // 200004 bytes, and the last four are unlike the rest, so files can agree for 200000 bytes and
  // still differ.
  std::string bytes = std::string(200000, 'x') + "tail";
  std::string replaced;
  std::string kept;

  // Without a kept folder both files lie under Pics, in sibling folders, which the expected
  // relative link relies on. With one, the kept file goes there, possibly on another file system.
  // In these tests replace_with is 1 for a reflink, 2 for a hard link and 3 for a symbolic link.
  explicit ReplaceHome(int replace_with, const std::string& kept_folder = "") {
    settings.ReplaceWith = replace_with;
    replaced = folder.Write("Pics/dupes/copy.jpg", bytes);
    kept = kept_folder.empty() ? folder.Write("Pics/best/original.jpg", bytes)
                               : kept_folder + "/original.jpg";
    if (!kept_folder.empty()) WriteBytes(kept, bytes);
    ::chmod(replaced.c_str(), 0640);
    // Has to come after the bytes are written, since writing would set a new modification time.
    SetTimes(replaced, 1500000000);
  }
  // Runs one action of its own and returns its message, or nothing on success. The freed bytes are
  // copied out because the action ends with this call.
  std::optional<std::string> Replace() {
    RemovalAction action(status, settings, setup);
    std::optional<std::string> failure = action.Remove(replaced, kept);
    freed = action.freed_bytes();
    return failure;
  }
  // The replaced path is an independent regular file again, with its bytes, mode and times.
  void ExpectIndependentOriginal() const {
    const struct stat now = Lstat(replaced);
    EXPECT_TRUE(S_ISREG(now.st_mode));
    // Bytes alone would prove little, as a link reads the same. A different inode and a link count
    // of 1 show that the two files no longer share anything by name.
    EXPECT_NE(now.st_ino, Stat(kept).st_ino);
    EXPECT_EQ(now.st_nlink, 1u);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(now.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(now.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(test::ReadFile(replaced), bytes);
    EXPECT_EQ(test::ReadFile(kept), bytes);
  }
  // No temporary name is left in the replaced file's folder.
  bool FolderClean() const {
    for (const auto& entry : fs::directory_iterator(fs::path(replaced).parent_path())) {
      // A search that may match only at position 0 is a test for the prefix.
      if (entry.path().filename().string().rfind(".duovex-", 0) == 0) return false;
    }
    return true;
  }
  std::int64_t freed = 0;
};

// Tries a real clone, since support depends on the file system and not on the system as a whole.
// The ioctl is made on the target and takes the source's descriptor; it is not reached if either
// file could not be opened.
bool ClonesWork(const std::string& folder) {
  const std::string a = folder + "/probe-a";
  const std::string b = folder + "/probe-b";
  WriteBytes(a, "probe");
  const int from = ::open(a.c_str(), O_RDONLY);
  const int to = ::open(b.c_str(), O_WRONLY | O_CREAT, 0600);
  const bool works = from >= 0 && to >= 0 && ::ioctl(to, FICLONE, from) == 0;
  ::close(from);
  ::close(to);
  ::unlink(a.c_str());
  ::unlink(b.c_str());
  return works;
}

TEST(Replacement, AHardLinkSharesTheKeptFilesInodeAndUndoSeparatesThem) {
  ReplaceHome home(2);
  // Taken before the replacement, because afterwards the path shows the kept file's inode.
  const struct stat before = Lstat(home.replaced);
  ASSERT_EQ(home.Replace(), std::nullopt);
  EXPECT_EQ(Lstat(home.replaced).st_ino, Stat(home.kept).st_ino);
  EXPECT_EQ(Stat(home.kept).st_nlink, 2u);
  // st_blocks counts units of 512 bytes, so the freed amount is the space on disk and not the
  // file's length. With 4096-byte blocks, 200004 bytes take 49 blocks, or 200704 bytes.
  EXPECT_EQ(home.freed, before.st_blocks * 512);
  EXPECT_TRUE(home.FolderClean());

  const JournalContent journal = ReadRemovalJournal(home.setup.journal_path);
  ASSERT_EQ(journal.removals.size(), 1u);
  EXPECT_EQ(journal.removals[0].method, RemovalMethod::kHardLink);
  EXPECT_EQ(journal.removals[0].destination, home.kept);
  // The journal has to remember the inode the path had before, not the one it shares now.
  EXPECT_EQ(journal.removals[0].replaced.inode, before.st_ino);

  const UndoOutcome undo = home.Undo();
  EXPECT_EQ(undo.restored, 1) << undo.Text();
  home.ExpectIndependentOriginal();
  EXPECT_EQ(Stat(home.kept).st_nlink, 1u);
  EXPECT_TRUE(home.FolderClean());
  // The first undo settled the removal in the journal, so a second one finds no open record.
  EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");
}

TEST(Replacement, ASymbolicLinkIsRelativeAndLeadsToTheKeptFile) {
  ReplaceHome home(3);
  ASSERT_EQ(home.Replace(), std::nullopt);
  ASSERT_TRUE(fs::is_symlink(home.replaced));
  // The target is counted from the folder of the link, Pics/dupes, so one step up leads to Pics.
  // It stays right if the whole of Pics moves.
  EXPECT_EQ(fs::read_symlink(home.replaced).string(), "../best/original.jpg");
  EXPECT_EQ(fs::canonical(home.replaced), fs::canonical(home.kept));
  EXPECT_EQ(Lstat(home.replaced).st_mtim.tv_sec, 1500000000);  // the link keeps the times

  const UndoOutcome undo = home.Undo();
  EXPECT_EQ(undo.restored, 1) << undo.Text();
  home.ExpectIndependentOriginal();
}

TEST(Replacement, AReflinkWhereTheFileSystemHasClones) {
  test::TempFolder probe;
  if (!ClonesWork(probe.path())) {
    GTEST_SKIP() << "the temporary folder's file system has no clones (reflinks)";
  }
  ReplaceHome home(1);
  ASSERT_EQ(home.Replace(), std::nullopt);
  const struct stat now = Lstat(home.replaced);
  // A clone shares data but is a file of its own, so unlike a hard link it needs the replaced
  // file's mode and times put on it.
  EXPECT_NE(now.st_ino, Stat(home.kept).st_ino);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(test::ReadFile(home.replaced), home.bytes);
  EXPECT_GT(home.freed, 0);
  EXPECT_EQ(home.Undo().restored, 1);
  home.ExpectIndependentOriginal();
}

TEST(Replacement, AReflinkOnTmpfsKeepsThePairAndSaysWhy) {
  struct statfs info {};
  if (::statfs("/dev/shm", &info) != 0 || info.f_type != kTmpfsMagic ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no writable tmpfs at /dev/shm";
  }
  // A writable array, because mkdtemp puts the chosen name into it in place of the six X
  // characters.
  char pattern[] = "/dev/shm/duovex-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string shm = pattern;
  {
    test::RemovalHome home;
    home.settings.ReplaceWith = 1;
    const std::string replaced = shm + "/copy.jpg";
    const std::string kept = shm + "/original.jpg";
    WriteBytes(replaced, "same bytes");
    WriteBytes(kept, "same bytes");
    RemovalAction action(home.status, home.settings, home.setup);
    const std::optional<std::string> failure = action.Remove(replaced, kept);
    EXPECT_EQ(failure, replaced + " is kept: its file system does not support reflinks.");
    EXPECT_EQ(test::ReadFile(replaced), "same bytes");
    EXPECT_EQ(action.removed(), 0);
    EXPECT_EQ(action.freed_bytes(), 0);
    // An iterator equal to the default one is at its end, so this says that the folder is not
    // empty.
    EXPECT_EQ(fs::directory_iterator(shm) == fs::directory_iterator(), false);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(shm)) ++files;
    EXPECT_EQ(files, 2u);  // no temporary clone left
    // The journal agrees: a kept line, nothing to undo.
    EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");
  }
  fs::remove_all(shm);
}

TEST(Replacement, PairsThatCannotBeReplacedAreKeptUntouched) {
  struct Case {
    const char* name;
    int replace_with;
    // A lambda without captures converts to this plain function pointer; what it changes comes in
    // through the home.
    void (*prepare)(ReplaceHome& home);
    const char* reason;  // after "<replaced> is kept: "
  };
  // The first case keeps the size: 200003 and 1 make 200004. Its bytes differ from the original
  // only in the last four, so neither the size nor the start of the files can settle the question.
  // The other cases change the size, the identity, the existence or the type of the kept file.
  const Case cases[] = {
      {.name = "other bytes of the same size",
       .replace_with = 2,
       .prepare = [](ReplaceHome& h) { WriteBytes(h.kept, std::string(200003, 'x') + "y"); },
       .reason = "it is not byte-identical to KEPT, so it is not replaced."},
      {.name = "another size",
       .replace_with = 3,
       .prepare = [](ReplaceHome& h) { WriteBytes(h.kept, "short"); },
       .reason = "it is not byte-identical to KEPT, so it is not replaced."},
      {.name = "one file already",
       .replace_with = 2,
       .prepare =
           [](ReplaceHome& h) {
             // The old file must go first, since a hard link cannot be made over an existing name.
             fs::remove(h.kept);
             fs::create_hard_link(h.replaced, h.kept);
           },
       .reason = "it is already the same file as KEPT."},
      {.name = "the kept file gone",
       .replace_with = 3,
       .prepare = [](ReplaceHome& h) { fs::remove(h.kept); },
       .reason = "its copy KEPT cannot be read: No such file or directory."},
      {.name = "the kept file is a folder",
       .replace_with = 2,
       .prepare =
           [](ReplaceHome& h) {
             fs::remove(h.kept);
             fs::create_directory(h.kept);
           },
       .reason = "its copy KEPT is not a regular file."},
  };
  for (const Case& c : cases) {
    ReplaceHome home(c.replace_with);
    c.prepare(home);
    // Read after prepare, so that only what Replace does can make a difference.
    const struct stat before = Lstat(home.replaced);
    std::string reason = c.reason;
    // The path is known only once the home exists, so the table holds a placeholder. Each reason
    // must contain it once: replace would throw on a position that was not found.
    reason.replace(reason.find("KEPT"), 4, home.kept);
    EXPECT_EQ(home.Replace(), home.replaced + " is kept: " + reason) << c.name;
    EXPECT_EQ(Lstat(home.replaced).st_ino, before.st_ino) << c.name;
    EXPECT_EQ(test::ReadFile(home.replaced), home.bytes) << c.name;
    EXPECT_TRUE(home.FolderClean()) << c.name;
    EXPECT_FALSE(fs::exists(home.setup.journal_path)) << c.name;  // refused before any line
  }
}

TEST(Replacement, AHardLinkAcrossFileSystemsKeepsThePair) {
  char pattern[] = "/dev/shm/duovex-test-XXXXXX";
  // The access check comes first, so no folder is created when the test is going to be skipped.
  if (::access("/dev/shm", W_OK) != 0 || ::mkdtemp(pattern) == nullptr) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string shm = pattern;
  {
    ReplaceHome home(2, shm);
    if (Stat(shm).st_dev == Stat(home.replaced).st_dev) {
      // Skipping returns from the test, so the folder has to be removed here and not by the line
      // at the end.
      fs::remove_all(shm);
      GTEST_SKIP() << "/dev/shm is on the temporary folder's file system";
    }
    EXPECT_EQ(home.Replace(), home.replaced + " is kept: it lies on another file system than " +
                                  home.kept + ", which a hard link cannot cross.");
    EXPECT_EQ(test::ReadFile(home.replaced), home.bytes);
    // A symbolic link may cross.
    home.settings.ReplaceWith = 3;
    // The same pair is tried again with another kind, which also shows that the refusal left both
    // files usable.
    EXPECT_EQ(home.Replace(), std::nullopt);
    EXPECT_EQ(fs::canonical(home.replaced), fs::canonical(home.kept));
    EXPECT_EQ(home.Undo().restored, 1);
    home.ExpectIndependentOriginal();
  }
  fs::remove_all(shm);
}

TEST(Replacement, AReadOnlyFolderKeepsThePairAndTheJournalSaysKept) {
  ReplaceHome home(2);
  const test::PermissionChecksApply checks;
  // Where permission checks do not bind the process, as for root, the folder's mode would stop
  // nothing and the test would say nothing.
  if (!checks.active()) GTEST_SKIP() << "permission checks cannot be made to apply";
  const std::string folder = fs::path(home.replaced).parent_path().string();
  ::chmod(folder.c_str(), 0555);
  // The folder is read-only for this one call. Its mode is given back before any check can end the
  // test, so the temporary folder can be cleared.
  const std::optional<std::string> failure = home.Replace();
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("Permission denied"), std::string::npos) << *failure;
  EXPECT_EQ(test::ReadFile(home.replaced), home.bytes);
  EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");
}

TEST(Replacement, UndoLeavesALinkThatNowHoldsOtherBytes) {
  ReplaceHome home(3);
  ASSERT_EQ(home.Replace(), std::nullopt);
  // The link holds no bytes of its own, so with this write the original content is gone from both
  // paths, and undo has nothing to restore it from.
  WriteBytes(home.kept, "edited since");
  const UndoOutcome undo = home.Undo();
  EXPECT_EQ(undo.restored, 0);
  EXPECT_EQ(undo.failed, 1);
  EXPECT_TRUE(fs::is_symlink(home.replaced)) << undo.Text();
  EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");  // settled as changed
}

// Names with line breaks, tabs, bytes that are no UTF-8, leading dashes and dots: the link, its
// journal line and its undo treat them as any other name.
TEST(Replacement, HostileNamesAreLinkedAndRestoredLikeAnyOther) {
  // One round for hard links and one for symbolic links, each in a new home.
  for (const int replace_with : {2, 3}) {
    test::RemovalHome home;
    home.settings.ReplaceWith = replace_with;
    const std::string odd = "-n\nline\ttab\xff\xfe..";
    const std::string kept = home.folder.Write("Pics/" + odd + "/-kept\n.jpg", "same bytes");
    // The folder "..x" starts like the parent folder but is an ordinary name, which the making of
    // a relative link must not confuse.
    const std::string replaced = home.folder.Write("Pics/..x/--" + odd + ".jpg", "same bytes");
    RemovalAction action(home.status, home.settings, home.setup);
    ASSERT_EQ(action.Remove(replaced, kept), std::nullopt) << replace_with;
    EXPECT_EQ(Stat(replaced).st_ino, Stat(kept).st_ino);  // through the link, if it is one
    EXPECT_EQ(fs::is_symlink(replaced), replace_with == 3);
    const UndoOutcome undo = home.Undo();
    EXPECT_EQ(undo.restored, 1) << undo.Text();
    EXPECT_FALSE(fs::is_symlink(replaced));
    // Lstat on the restored path, so that a link left in place could not pass as a separate file.
    EXPECT_NE(Lstat(replaced).st_ino, Stat(kept).st_ino);
    EXPECT_EQ(test::ReadFile(replaced), "same bytes");
  }
}

// An undo cut short leaves its copy under the temporary name; the next undo clears it and
// finishes, while a file of other bytes under that name is never taken for it.
TEST(Replacement, AnUndoCutShortIsFinishedByTheNext) {
  ReplaceHome home(2);
  ASSERT_EQ(home.Replace(), std::nullopt);
  const JournalContent journal = ReadRemovalJournal(home.setup.journal_path);
  ASSERT_EQ(journal.removals.size(), 1u);
  // The temporary name follows from the path and the action number, which is how a later undo can
  // find what an earlier one left.
  const std::string temp = RestorationTempOf(home.replaced, journal.removals[0].action);
  WriteBytes(temp, "someone else's file");
  UndoOutcome undo = home.Undo();
  // The undo fails without settling the record. That differs from a link whose bytes have changed,
  // which is settled and not tried again; here the next undo must still find work.
  EXPECT_EQ(undo.restored, 0);
  EXPECT_EQ(undo.failed, 1) << undo.Text();
  EXPECT_EQ(test::ReadFile(temp), "someone else's file");
  EXPECT_EQ(Lstat(home.replaced).st_ino, Stat(home.kept).st_ino);  // still the link

  WriteBytes(temp, home.bytes);  // as a kill before the rename leaves it
  undo = home.Undo();
  EXPECT_EQ(undo.restored, 1) << undo.Text();
  EXPECT_FALSE(fs::exists(temp));
  home.ExpectIndependentOriginal();
}

// Ends the process from inside the callback as soon as the chosen step is reported, so no later
// step and no clean-up runs. It must therefore be used in a child process only.
class KillAtStep : public RemovalStepObserver {
 public:
  explicit KillAtStep(RemovalStep step) : step_(step) {}
  void StepDone(RemovalStep step, const std::string&) override {
    if (step == step_) test::EndAsKilled();
  }

 private:
  RemovalStep step_;
};

TEST(Replacement, AKillAfterEachStepLeavesTheJournalAndTheDiskAgreeing) {
  struct Case {
    RemovalStep step;
    bool replaced;  // whether the link is in place when the kill comes
  };
  // Up to kLinkMade the link has at most a temporary name and the path still holds the original.
  // From kFileRemoved on the link has taken the path, and at that step the pending line is all the
  // journal knows of it.
  const Case cases[] = {{.step = RemovalStep::kPendingWritten, .replaced = false},
                        {.step = RemovalStep::kLinkMade, .replaced = false},
                        {.step = RemovalStep::kFileRemoved, .replaced = true},
                        {.step = RemovalStep::kRemovalWritten, .replaced = true}};
  for (const int replace_with : {2, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("link kind " + std::to_string(replace_with) + ", kill after step " +
                   std::to_string(static_cast<int>(c.step)));
      ReplaceHome home(replace_with);
      const struct stat before = Lstat(home.replaced);
      KillAtStep kill(c.step);
      home.setup.steps = &kill;
      // The child does the replacement and dies; this process then judges by the disk and the
      // journal alone. The undo below runs here without the observer, as it is given just the
      // journal's path.
      ASSERT_EQ(test::RunInChild([&] { home.Replace(); }), test::ChildEnd::kKilled);
      // A link of either kind brings another inode to the path, so a changed number means that the
      // replacement took place.
      EXPECT_EQ(Lstat(home.replaced).st_ino != before.st_ino, c.replaced);
      EXPECT_EQ(test::ReadFile(home.replaced), home.bytes);  // the path is never missing

      const UndoOutcome undo = home.Undo();
      EXPECT_TRUE(undo.warnings.empty()) << undo.Text();
      // After an early kill undo restores nothing but still has to clear the temporary link and
      // close the pending line, as the checks below ask.
      EXPECT_EQ(undo.restored, c.replaced ? 1 : 0) << undo.Text();
      EXPECT_EQ(undo.failed, 0) << undo.Text();
      if (c.replaced) {
        home.ExpectIndependentOriginal();
      } else {
        EXPECT_EQ(Lstat(home.replaced).st_ino, before.st_ino);
      }
      EXPECT_TRUE(home.FolderClean());
      const JournalContent journal = ReadRemovalJournal(home.setup.journal_path);
      EXPECT_TRUE(journal.unfinished.empty());
      EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");
    }
  }
}

}  // namespace
}  // namespace duovex
