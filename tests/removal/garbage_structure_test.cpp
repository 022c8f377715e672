// The garbage folder that keeps folder structure: where a removed file goes for every shape of
// path, including hostile names, that nothing leads out of the garbage folder, and that an undo
// brings the files back.

#include "removal/garbage_structure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "removal/removal.h"
#include "removal/undo.h"
#include "tests/removal/removal_home.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// The expected value is a folder relative to the garbage folder, without the file name: the last
// name of the chosen root, then the folders between that root and the file. So
// /p/Photos/2024/May/a.jpg under /p/Photos gives Photos/2024/May. The root "/" has no name of its
// own, so only the folders below it count: /home/u/a.jpg gives home/u, while /a.jpg leaves nothing
// and gives nullopt.
TEST(StructuredFolderOf, NamesTheRootThenTheFoldersBelowItOrNothing) {
  struct Case {
    const char* path;
    std::vector<std::string> roots;
    std::optional<std::string> expected;
  };
  // Holds a newline, a tab and bytes that are not valid UTF-8. The path in the last row spells the
  // same bytes out again as a literal, so the two must be changed together.
  const std::string odd = "new\nline\ttab \xff\xfe -dash";
  // The two rows with nested roots list the deepest root once last and once first, so the choice
  // cannot depend on the order of the roots.
  const Case cases[] = {
      {.path = "/p/Photos/2024/May/a.jpg", .roots = {"/p/Photos"}, .expected = "Photos/2024/May"},
      {.path = "/p/Photos/a.jpg", .roots = {"/p/Photos"}, .expected = "Photos"},
      {.path = "/p/Photos/a.jpg", .roots = {"/p/Photos/"}, .expected = "Photos"},
      // The deepest root holding the file names the first level.
      {.path = "/p/Photos/new/a.jpg", .roots = {"/p/Photos", "/p/Photos/new"}, .expected = "new"},
      {.path = "/p/Photos/new/a.jpg", .roots = {"/p/Photos/new", "/p"}, .expected = "new"},
      // A root is a whole folder name, not a prefix of one.
      {.path = "/p/Photos2/a.jpg", .roots = {"/p/Photos"}, .expected = std::nullopt},
      {.path = "/q/a.jpg", .roots = {"/p"}, .expected = std::nullopt},
      {.path = "/p/a.jpg", .roots = {}, .expected = std::nullopt},
      {.path = "/home/u/a.jpg", .roots = {"/"}, .expected = "home/u"},
      {.path = "/a.jpg", .roots = {"/"}, .expected = std::nullopt},
      // Parts that could climb or name nothing: the file goes flat instead.
      {.path = "/p/Photos/../../etc/a.jpg", .roots = {"/p/Photos"}, .expected = std::nullopt},
      {.path = "/p/Photos/./a.jpg", .roots = {"/p/Photos"}, .expected = std::nullopt},
      {.path = "/p/Photos//a.jpg", .roots = {"/p/Photos"}, .expected = std::nullopt},
      {.path = "/p/Photos/sub/", .roots = {"/p/Photos"}, .expected = std::nullopt},
      {.path = "/p/Photos", .roots = {"/p/Photos"}, .expected = std::nullopt},
      {.path = "/p/../a.jpg", .roots = {"/p/.."}, .expected = std::nullopt},
      {.path = "/p/a.jpg", .roots = {"relative/p", ""}, .expected = std::nullopt},
      // Any other byte is a name like any other.
      {.path = "/p/-r/"
               "new\nline\ttab \xff\xfe -dash"
               "/a.jpg",
       .roots = {"/p/-r"},
       .expected = "-r/" + odd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StructuredFolderOf(c.path, c.roots), c.expected) << c.path;
  }
}

// The result is an errno value: 0 when every level exists afterwards, ENOTDIR when a level is a
// link or a plain file, and EINVAL when the relative path itself is malformed.
TEST(MakeGarbageFolders, CreatesEachLevelAndRefusesLinksOnTheWay) {
  test::TempFolder folder;
  const std::string garbage = folder.MakeFolder("Garbage");
  const std::string outside = folder.MakeFolder("Outside");
  EXPECT_EQ(MakeGarbageFolders(garbage, "Photos/2024/May"), 0);
  EXPECT_TRUE(fs::is_directory(garbage + "/Photos/2024/May"));
  EXPECT_EQ(MakeGarbageFolders(garbage, "Photos/2024/May"), 0);  // there already

  fs::create_directory_symlink(outside, garbage + "/Linked");
  // The link leads to a real folder, so code that followed it would succeed and create
  // Outside/sub. The error code and the empty folder together show that it stopped at the link.
  EXPECT_EQ(MakeGarbageFolders(garbage, "Linked/sub"), ENOTDIR);
  EXPECT_TRUE(fs::is_empty(outside));
  folder.Write("Garbage/Photos/file", "x");
  EXPECT_EQ(MakeGarbageFolders(garbage, "Photos/file/sub"), ENOTDIR);
  // Both climbing paths end at the Outside folder, which exists already, so accepting them could
  // leave it just as empty. The return code is what proves the refusal.
  for (const char* climbing : {"../Outside", "a/../../Outside", "", "a//b", "/abs"}) {
    EXPECT_EQ(MakeGarbageFolders(garbage, climbing), EINVAL) << climbing;
  }
  EXPECT_TRUE(fs::is_empty(outside));
}

// A home with the structure option on and Pics as its only root, so a removed Pics/x is expected
// at Garbage/Pics/x. Tests that need other settings or roots change them before the removal.
struct StructureHome : test::RemovalHome {
  StructureHome() {
    settings.GarbageKeepStructure = true;
    setup.roots = {folder.path() + "Pics"};
  }
};

// Each picture holds its own relative name as its content, so reading a file in the garbage folder
// tells which picture landed there, even after it was renamed.
TEST(KeepStructure, RemovedFilesKeepTheirPlaceAndComeBackWithUndo) {
  StructureHome home;
  const std::string odd = "new\nline\ttab \xff -dash";
  home.folder.MakeFolder("Pics/2024/" + odd);
  const std::vector<std::string> names = {"top.jpg", "2024/a.jpg", "2024/" + odd + "/-b.jpg"};
  for (const std::string& name : names) home.Picture(name);
  // Taken already: the file is numbered in its own folder, nowhere else.
  home.folder.Write("Garbage/Pics/2024/a.jpg", "older");
  home.Remove(names);

  const std::string garbage = home.settings.Garbage + "/Pics/";
  EXPECT_EQ(test::ReadFile(garbage + "top.jpg"), "top.jpg");
  EXPECT_EQ(test::ReadFile(garbage + "2024/a.jpg"), "older");
  // The number goes before the extension, and the content shows that this is the picture just
  // removed and not the older file.
  EXPECT_EQ(test::ReadFile(garbage + "2024/a_0.jpg"), "2024/a.jpg");
  EXPECT_EQ(test::ReadFile(garbage + "2024/" + odd + "/-b.jpg"), "2024/" + odd + "/-b.jpg");

  const UndoOutcome undo = home.Undo();
  EXPECT_EQ(undo.restored, 3) << undo.Text();
  EXPECT_TRUE(home.Back("top.jpg"));
  EXPECT_TRUE(home.Back("2024/a.jpg"));
  EXPECT_TRUE(home.Back("2024/" + odd + "/-b.jpg"));
  // This file was never removed by the action, so the undo must take a_0.jpg back to a.jpg's place
  // and leave this one alone.
  EXPECT_EQ(test::ReadFile(garbage + "2024/a.jpg"), "older");
}

// Structure needs both the option and a root that holds the file; each of the first two rows takes
// away one of them and expects the bare file name.
TEST(KeepStructure, FilesOutsideTheRootsAndTheOptionOffGoFlat) {
  struct Case {
    bool keep_structure;
    bool under_root;
    const char* expected;  // below the garbage folder
  };
  const Case cases[] = {
      {.keep_structure = false, .under_root = true, .expected = "a.jpg"},
      {.keep_structure = true, .under_root = false, .expected = "a.jpg"},
      {.keep_structure = true, .under_root = true, .expected = "Pics/sub/a.jpg"},
  };
  for (const Case& c : cases) {
    StructureHome home;
    home.settings.GarbageKeepStructure = c.keep_structure;
    // Replaces the root instead of adding one, so Pics/sub/a.jpg lies under no root and has no
    // folder to keep.
    if (!c.under_root) home.setup.roots = {home.folder.path() + "Elsewhere"};
    home.folder.MakeFolder("Pics/sub");
    home.Picture("sub/a.jpg");
    home.Remove({"sub/a.jpg"});
    EXPECT_EQ(test::ReadFile(home.settings.Garbage + "/" + c.expected), "sub/a.jpg") << c.expected;
  }
}

// The root's name is the first level in the garbage folder, so a link called Pics stands exactly
// where the structure for a.jpg begins.
TEST(KeepStructure, ALinkInTheGarbageFolderIsNotFollowed) {
  StructureHome home;
  const std::string outside = home.folder.MakeFolder("Outside");
  fs::create_directory_symlink(outside, home.settings.Garbage + "/Pics");
  home.Picture("a.jpg");
  // The action is used directly because the test needs the message Remove returns; nullopt would
  // mean the file was removed.
  RemovalAction action(home.status, home.settings, home.setup);
  const std::optional<std::string> failure = action.Remove(home.pics + "a.jpg");
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("Not a directory"), std::string::npos) << *failure;
  // A blocked folder makes the removal fail with the picture still in place; it is not sent flat
  // into the garbage folder instead.
  EXPECT_TRUE(home.Back("a.jpg"));
  EXPECT_TRUE(fs::is_empty(outside));
  // The journal agrees: the file was kept, so there is nothing to undo.
  EXPECT_EQ(home.Undo().Text(), "Nothing to undo.\n");
}

}  // namespace
}  // namespace duovex
