/*
 * Moves real files to the trash and checks where they land, what their information files say and
 * what is left after a failure. A file on the same file system as the home goes to the home trash;
 * one on another file system goes to a trash in that file system's top folder, which the fixture
 * tries out under /dev/shm. Each trashed file has a partner: files/NAME holds the content and
 * info/NAME.trashinfo the encoded original path. InfoPath reads that path back for the
 * comparisons.
 */
#include "removal/system_trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// The information file minus its DeletionDate, which must be local time to the second.
std::string InfoPath(const std::string& info_file) {
  const std::string text = test::ReadFile(info_file);
  // The whole text has to match, with nothing before or after. A dot does not match a line break,
  // so Path is held to one line; the date is checked for its form, not its value.
  const std::regex form(
      "\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch match;
  // The returned text cannot equal an expected path, so the caller's comparison fails and prints
  // the file's content.
  if (!std::regex_match(text, match, form)) return "malformed: " + text;
  return match[1];
}

dev_t DeviceOf(const std::string& path) {
  struct stat info {};
  // 0 stands for a path that cannot be examined.
  return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

TEST(PercentEncodePath, KeepsUnreservedBytesAndSlashesAndEncodesTheRest) {
  struct Case {
    std::string path;
    std::string encoded;
  };
  // Encoding works byte by byte: an accented e is two bytes in UTF-8 and becomes %C3%A9. The
  // percent sign is itself encoded, as %25, so that decoding stays unambiguous.
  const Case cases[] = {
      {.path = "/home/u/Pics/cat.jpg", .encoded = "/home/u/Pics/cat.jpg"},
      {.path = "/a b/100%.jpg", .encoded = "/a%20b/100%25.jpg"},
      {.path = "/x/it's(1)~!*.jpg", .encoded = "/x/it's(1)~!*.jpg"},
      {.path = "/x/\xc3\xa9t\xc3\xa9#?.jpg", .encoded = "/x/%C3%A9t%C3%A9%23%3F.jpg"},
      {.path = "/x/tab\there\n", .encoded = "/x/tab%09here%0A"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncodePath(c.path), c.encoded) << c.path;
}

// The folder files/ is exchanged for info/ and the suffix is added to the full name, extension
// included. An empty result says that the path is not in a trash.
TEST(TrashInfoPathOf, NamesTheInfoFileOnlyForFilesOfATrash) {
  EXPECT_EQ(TrashInfoPathOf("/h/.local/share/Trash/files/cat_0.jpg"),
            "/h/.local/share/Trash/info/cat_0.jpg.trashinfo");
  EXPECT_EQ(TrashInfoPathOf("/h/Garbage/cat.jpg"), "");
}

// The home trash: the folders are made, the information file names the file by its absolute
// path, and a taken name (in info/ or in files/) moves on to the next numbered name without
// touching what is there.
TEST(MoveToTrash, HomeTrashOnTheSameFileSystem) {
  test::TempFolder folder;
  const TrashHome home{.data_home = folder.path() + "data", .uid = ::getuid()};
  const std::string trash = home.data_home + "/Trash/";
  const std::string first = folder.Write("Pics/my cat.jpg", "one");
  std::string trashed;
  ASSERT_EQ(MoveToTrash(first, home, trashed), 0);
  EXPECT_EQ(trashed, trash + "files/my cat.jpg");
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(test::ReadFile(trashed), "one");
  // The picture has moved away, so only its folder can still be resolved by canonical. Resolving
  // it matters when the temporary folder is itself reached through a link.
  EXPECT_EQ(InfoPath(trash + "info/my cat.jpg.trashinfo"),
            PercentEncodePath(fs::canonical(folder.path() + "Pics").string()) + "/my%20cat.jpg");
  // The trash is for its owner alone, mode 0700. The mask leaves out special bits such as sticky,
  // which are not part of this check.
  EXPECT_EQ(fs::status(trash).permissions() & fs::perms::all, fs::perms::owner_all);

  // An information file left without its file, and a file left without its information.
  folder.Write("data/Trash/info/my cat_0.jpg.trashinfo", "orphan info");
  folder.Write("data/Trash/files/my cat_1.jpg", "orphan file");
  const std::string second = folder.Write("Other/my cat.jpg", "two");
  // The plain name is taken by the first picture, _0 by an information file and _1 by a file, so
  // the first name free in both folders is _2.
  ASSERT_EQ(MoveToTrash(second, home, trashed), 0);
  EXPECT_EQ(trashed, trash + "files/my cat_2.jpg");
  EXPECT_EQ(test::ReadFile(trashed), "two");
  EXPECT_EQ(test::ReadFile(trash + "info/my cat_0.jpg.trashinfo"), "orphan info");
  EXPECT_EQ(test::ReadFile(trash + "files/my cat_1.jpg"), "orphan file");
  // Name _1 was free in info/ but taken in files/. Trying it must not leave an information file
  // behind that would describe the orphan.
  EXPECT_FALSE(fs::exists(trash + "info/my cat_1.jpg.trashinfo"));
  EXPECT_TRUE(fs::exists(trash + "info/my cat_2.jpg.trashinfo"));
}

TEST(MoveToTrash, FailuresLeaveTheFileAndNoInformationFile) {
  test::TempFolder folder;
  const TrashHome home{.data_home = folder.path() + "data", .uid = ::getuid()};
  // A marker value: a failed move must not touch the output argument.
  std::string trashed = "unchanged";
  EXPECT_EQ(MoveToTrash(folder.path() + "missing.jpg", home, trashed), ENOENT);
  EXPECT_EQ(MoveToTrash(folder.path() + "no folder/x.jpg", home, trashed), ENOENT);
  // The last part of this path is "..", which names no file that could be moved.
  EXPECT_EQ(MoveToTrash(folder.path() + "..", home, trashed), EINVAL);
  const std::string kept = folder.Write("Pics/kept.jpg", "k");
  // The home trash needs an absolute data folder; an empty and a relative one are both refused,
  // and the picture stays.
  EXPECT_EQ(MoveToTrash(kept, TrashHome{.data_home = "", .uid = ::getuid()}, trashed), EINVAL);
  EXPECT_EQ(MoveToTrash(kept, TrashHome{.data_home = "rel", .uid = ::getuid()}, trashed), EINVAL);
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(trashed, "unchanged");

  // A file where the trash's files/ folder should be: the move cannot happen.
  folder.Write("data/Trash/files", "not a folder");
  const std::string file = folder.Write("Pics/a.jpg", "a");
  // The information file has no file to describe once the move fails, so it must not remain
  // either.
  EXPECT_EQ(MoveToTrash(file, home, trashed), ENOTDIR);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder.path() + "data/Trash/info/a.jpg.trashinfo"));
}

// A file on another file system goes to the trash at that file system's top folder. The
// tmpfs at /dev/shm serves as the other file system where the machine has it.
class TopFolderTrash : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kTop) || DeviceOf(kTop) == DeviceOf(home_folder_.path())) {
      GTEST_SKIP() << kTop << " is not a separate file system here";
    }
    if (fs::exists(fs::symlink_status(shared_))) {
      GTEST_SKIP() << shared_ << " already exists; the test leaves it alone";
    }
    // A trash of the user's own may already be here, so its existence is noted before the test can
    // create one.
    own_ = std::string(kTop) + "/.Trash-" + std::to_string(::getuid());
    own_existed_ = fs::exists(own_);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a string literal.
    char pattern[] = "/dev/shm/duovex-trash-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    pictures_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The trashed files go one by one, as the user's own trash may hold others. They have to go
    // first, because rmdir below removes empty folders only.
    for (const std::string& path : made_) fs::remove(path, ignored);
    if (!pictures_.empty()) fs::remove_all(pictures_, ignored);
    fs::remove_all(shared_, ignored);
    if (!own_existed_ && !own_.empty()) {
      // Only the folders this test made, and only while empty.
      for (const char* sub : {"/files", "/info", ""}) ::rmdir((own_ + sub).c_str());
    }
  }

  static constexpr const char* kTop = "/dev/shm";
  test::TempFolder home_folder_;
  // Built from home_folder_, which therefore has to be declared before it.
  TrashHome home_{.data_home = home_folder_.path() + "data", .uid = ::getuid()};
  std::string shared_ = std::string(kTop) + "/.Trash";
  std::string own_;
  // Starts as true so that TearDown leaves the user's trash folder alone when SetUp returns before
  // looking.
  bool own_existed_ = true;
  std::string pictures_;
  std::vector<std::string> made_;
};

// Goes through four states of /dev/shm/.Trash, and only the real folder with the sticky bit is
// used. In the other three the file goes to the user's own .Trash-UID beside it.
TEST_F(TopFolderTrash, ChoosesTheSharedTrashOnlyWhenItIsStickyAndNotALink) {
  struct Case {
    const char* name;
    enum { kNone, kSticky, kPlain, kLink } shared;
    bool in_shared;
  };
  const Case cases[] = {
      {.name = "no .Trash", .shared = Case::kNone, .in_shared = false},
      {.name = "sticky .Trash", .shared = Case::kSticky, .in_shared = true},
      {.name = ".Trash without the sticky bit", .shared = Case::kPlain, .in_shared = false},
      {.name = ".Trash a link to a sticky folder", .shared = Case::kLink, .in_shared = false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::error_code ignored;
    // Each case starts without a .Trash. If it is a link, the link is removed and not the folder
    // it points to.
    fs::remove_all(shared_, ignored);
    if (c.shared == Case::kSticky || c.shared == Case::kPlain) {
      ASSERT_EQ(::mkdir(shared_.c_str(), 0777), 0);
      // mkdir applies the umask, which would typically turn 0777 into 0755, so the exact mode is
      // set separately.
      ASSERT_EQ(::chmod(shared_.c_str(), c.shared == Case::kSticky ? 01777 : 0777), 0);
    } else if (c.shared == Case::kLink) {
      // The target has the same mode as the accepted sticky folder, so being a link is the one
      // thing that can rule it out.
      const std::string target = pictures_ + "/sticky";
      ASSERT_EQ(::mkdir(target.c_str(), 0777), 0);
      ASSERT_EQ(::chmod(target.c_str(), 01777), 0);
      fs::create_directory_symlink(target, shared_);
    }
    // Three of the cases share one trash folder. The number keeps their names apart, as a repeated
    // name would be moved on to a numbered one.
    const std::string name = "pic " + std::to_string(n++) + ".jpg";
    const std::string file = pictures_ + "/sub/" + name;
    fs::create_directories(pictures_ + "/sub");
    { std::ofstream(file) << c.name; }

    std::string trashed;
    ASSERT_EQ(MoveToTrash(file, home_, trashed), 0) << c.name;
    // For user 1000 this is /dev/shm/.Trash/1000 or /dev/shm/.Trash-1000.
    const std::string root = c.in_shared ? shared_ + "/" + std::to_string(::getuid()) : own_;
    EXPECT_EQ(trashed, root + "/files/" + name) << c.name;
    EXPECT_FALSE(fs::exists(file)) << c.name;
    EXPECT_EQ(test::ReadFile(trashed), c.name);
    // The path expected in it drops "/dev/shm" and the slash after it, nine characters, and so
    // starts with the name of the pictures folder.
    const std::string info = root + "/info/" + name + ".trashinfo";
    // Relative to the top folder, so the trash stays right wherever the file system is mounted.
    EXPECT_EQ(InfoPath(info),
              PercentEncodePath(pictures_.substr(std::string(kTop).size() + 1) + "/sub/" + name))
        << c.name;
    // Noted for TearDown, which deletes exactly these two files from the trash.
    made_.push_back(trashed);
    made_.push_back(info);
    // Choosing the top folder's trash must not create the home trash on the side.
    EXPECT_FALSE(fs::exists(home_.data_home + "/Trash")) << c.name;
  }
}

}  // namespace
}  // namespace duovex
