/*
 * Checks whether a file counts as lying in a protected folder when the folder and the file are
 * written in different ways. The fixture builds a small tree in which Keep can be reached by its
 * plain path, through links and, where the process may mount, through a bind mount. One table then
 * pairs an entry with a file and compares the answer of Covers. Relative paths follow at the end,
 * since they need the working folder changed for the whole process.
 */
#include "removal/protected_folders.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Keep/ (protected) with Keep/Deep/, Pics/, a link Link -> Keep, and Bound/, on which Keep is
// mounted once the test could make a mount namespace of its own.
class ProtectedFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.path();
    for (const char* name : {"Keep/a.jpg", "Keep/Deep/b.jpg", "Pics/c.jpg"}) {
      folder_.Write(name, name);
    }
    folder_.MakeFolder("Bound");
    fs::create_directory_symlink(root_ + "Keep", root_ + "Link");
    // A relative link, resolved from Pics/ where it lies, while Link above holds an absolute path;
    // both forms have to be followed.
    fs::create_directory_symlink("../Keep/Deep", root_ + "Pics/DeepLink");
    bound_ = MountKeepOnBound();
  }
  void TearDown() override {
    // folder_ is destroyed after TearDown, so Keep is no longer mounted inside the temporary
    // folder by then. MNT_DETACH takes the mount out of the tree even if something still uses it.
    if (bound_) ::umount2((root_ + "Bound").c_str(), MNT_DETACH);
  }

  // A private mount namespace for this test process, so the bind mount is seen by no one else.
  bool MountKeepOnBound() {
    // Needs a privilege that ordinary users often lack. A failure is no test failure: bound_ stays
    // false and the cases with needs_mount are skipped.
    if (::unshare(CLONE_NEWNS) != 0) return false;
    // A new namespace starts with the propagation settings of the old one, and under shared
    // propagation the bind mount would appear outside too. Making the whole tree private has to
    // come before the mount.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount((root_ + "Keep").c_str(), (root_ + "Bound").c_str(), nullptr, MS_BIND,
                   nullptr) == 0;
  }

  test::TempFolder folder_;
  std::string root_;
  bool bound_ = false;
};

// An unchecked entry covers the files directly in its folder, a checked one those in subfolders as
// well. With Keep unchecked, Keep/Deep/b.jpg is not covered, but Keep/Deep/../a.jpg is, because it
// comes down to Keep/a.jpg.
TEST_F(ProtectedFoldersTest, AFolderIsKnownHoweverEitherPathIsSpelt) {
  struct Case {
    const char* entry;  // relative to the temporary folder unless it starts with '/'
    bool checked;
    const char* file;  // relative to the temporary folder
    bool covered;
    bool needs_mount = false;
  };
  const Case cases[] = {
      {.entry = "Keep", .checked = true, .file = "Keep/Deep/b.jpg", .covered = true},
      {.entry = "Keep", .checked = false, .file = "Keep/a.jpg", .covered = true},
      {.entry = "Keep", .checked = false, .file = "Keep/Deep/b.jpg", .covered = false},
      {.entry = "Keep", .checked = true, .file = "Pics/c.jpg", .covered = false},
      {.entry = "Keep/", .checked = true, .file = "Keep/Deep/b.jpg", .covered = true},
      {.entry = "Keep//Deep//", .checked = false, .file = "Keep/Deep/b.jpg", .covered = true},
      {.entry = "Pics/../Keep", .checked = true, .file = "Keep/Deep/b.jpg", .covered = true},
      {.entry = "Keep", .checked = true, .file = "Pics/../Keep/Deep/b.jpg", .covered = true},
      {.entry = "Keep", .checked = false, .file = "Keep/Deep/../a.jpg", .covered = true},
      {.entry = "Keep", .checked = true, .file = "Link/Deep/b.jpg", .covered = true},
      {.entry = "Link", .checked = true, .file = "Keep/Deep/b.jpg", .covered = true},
      {.entry = "Link/", .checked = false, .file = "Keep/a.jpg", .covered = true},
      {.entry = "Keep", .checked = true, .file = "Pics/DeepLink/b.jpg", .covered = true},
      {.entry = "Keep/Deep", .checked = false, .file = "Pics/DeepLink/b.jpg", .covered = true},
      {.entry = "Keep",
       .checked = true,
       .file = "Bound/Deep/b.jpg",
       .covered = true,
       .needs_mount = true},
      {.entry = "Bound",
       .checked = true,
       .file = "Keep/Deep/b.jpg",
       .covered = true,
       .needs_mount = true},
      {.entry = "Bound",
       .checked = false,
       .file = "Keep/a.jpg",
       .covered = true,
       .needs_mount = true},
      {.entry = "Bound",
       .checked = false,
       .file = "Keep/Deep/b.jpg",
       .covered = false,
       .needs_mount = true},
      {.entry = "Bound",
       .checked = true,
       .file = "Pics/c.jpg",
       .covered = false,
       .needs_mount = true},
  };
  int skipped = 0;
  for (const Case& c : cases) {
    // Five cases use Bound, which is an empty folder when the mount did not succeed.
    if (c.needs_mount && !bound_) {
      ++skipped;
      continue;
    }
    SCOPED_TRACE(std::string(c.entry) + (c.checked ? " with subfolders" : "") + ", " + c.file);
    // root_ ends with a slash, so names are simply appended.
    const std::string entry = c.entry[0] == '/' ? c.entry : root_ + c.entry;
    EXPECT_EQ(ProtectedFolders({{.path = entry, .checked = c.checked}}).Covers(root_ + c.file),
              c.covered);
  }
  // Relative entries and files, against the working folder.
  const fs::path before = fs::current_path();
  // From here "c.jpg" means Pics/c.jpg, and "DeepLink/b.jpg" leads through the link to
  // Keep/Deep/b.jpg.
  fs::current_path(root_ + "Pics");
  EXPECT_TRUE(
      ProtectedFolders({{.path = "../Keep", .checked = true}}).Covers(root_ + "Keep/Deep/b.jpg"));
  EXPECT_TRUE(
      ProtectedFolders({{.path = root_ + "Keep", .checked = true}}).Covers("DeepLink/b.jpg"));
  EXPECT_FALSE(ProtectedFolders({{.path = root_ + "Keep", .checked = true}}).Covers("c.jpg"));
  EXPECT_TRUE(ProtectedFolders({{.path = root_ + "Pics", .checked = false}}).Covers("c.jpg"));
  // The working folder belongs to the process, so later tests would inherit it. The checks above
  // are EXPECTs, which do not return early, so a failed one still gets here.
  fs::current_path(before);
  // GTEST_SKIP returns and marks the whole test as skipped, so it comes last, after the other
  // cases have run.
  if (skipped > 0) GTEST_SKIP() << skipped << " bind mount cases need a mount namespace";
}

}  // namespace
}  // namespace duovex
