// Sidecars that travel with their picture: which files count as one, that they go and come
// back with it under the same action, and that erasing never takes them.

#include "removal/sidecars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "removal/removal.h"
#include "removal/removal_journal.h"
#include "removal/undo.h"
#include "tests/removal/removal_home.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Separators may be spaces, tabs, commas or semicolons, and empty parts vanish. In the second text
// ".XMP" loses its dot and its capitals, and the later "Xmp" is then a repeat and is dropped. In
// the last one, names with a slash or an inner dot and bare dots are left out, so only "ok"
// remains.
TEST(SidecarRuleOf, ReadsTheExtensionListLeniently) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {.text = "xmp pp3 aae dop json", .expected = {"xmp", "pp3", "aae", "dop", "json"}},
      {.text = " .XMP,,pp3;\tXmp ", .expected = {"xmp", "pp3"}},
      {.text = "", .expected = {}},
      {.text = "a/b .. . x.y ok", .expected = {"ok"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SidecarRuleOf(c.text, false).extensions, c.expected) << c.text;
  }
}

TEST(SidecarsOf, FindsTheStemAndFullNameSidecarsBesideThePicture) {
  struct Case {
    const char* name;
    std::vector<std::string> present;  // besides the picture
    bool twins;
    std::vector<std::string> expected;
  };
  // Extensions match in any case, as a.PP3 shows, but the stem must match exactly: img_1.xmp and
  // IMG_10.xmp do not belong to IMG_1. Twins are a raw file and a JPEG of one stem, so a PNG
  // neither has one nor is one. For "noext" the stem and the full name are the same, and each
  // sidecar may still be listed only once.
  const Case cases[] = {
      {.name = "IMG_1.JPG",
       .present = {"IMG_1.JPG.xmp", "IMG_1.xmp", "IMG_1.XMP.txt", "IMG_10.xmp", "img_1.xmp"},
       .twins = false,
       .expected = {"IMG_1.JPG.xmp", "IMG_1.xmp"}},
      {.name = "a.jpg",
       .present = {"a.PP3", "a.json", "a.jpg.AAE"},
       .twins = false,
       .expected = {"a.jpg.AAE", "a.PP3", "a.json"}},
      // A stem sidecar another picture of the stem still needs stays with it.
      {.name = "a.jpg",
       .present = {"a.cr2", "a.xmp", "a.jpg.xmp"},
       .twins = false,
       .expected = {"a.jpg.xmp"}},
      // Unless that picture is a twin that goes too.
      {.name = "a.jpg",
       .present = {"a.cr2", "a.xmp"},
       .twins = true,
       .expected = {"a.xmp", "a.cr2"}},
      {.name = "a.CR2", .present = {"a.JPG", "a.png"}, .twins = true, .expected = {"a.JPG"}},
      {.name = "a.png", .present = {"a.cr2", "a.jpg"}, .twins = true, .expected = {}},
      // The kept file of the pair never goes.
      {.name = "a.jpg", .present = {"kept.jpg", "a.nef"}, .twins = true, .expected = {}},
      {.name = "noext",
       .present = {"noext.xmp", "noext.json"},
       .twins = true,
       .expected = {"noext.xmp", "noext.json"}},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string picture = folder.Write(c.name, "picture");
    for (const std::string& name : c.present) folder.Write(name, name);
    // With twins on, a.nef is always named as the kept file, though only one case creates it;
    // there it would otherwise count as the twin of a.jpg. An empty path stands for no kept file.
    const std::string kept = c.twins ? folder.path() + "a.nef" : "";
    const SidecarRule rule = SidecarRuleOf("xmp pp3 aae dop json", c.twins);
    std::vector<std::string> expected;
    for (const std::string& name : c.expected) expected.push_back(folder.path() + name);
    std::vector<std::string> found = SidecarsOf(picture, kept, rule);
    // The order among a kind does not matter; what is found does.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted, so order is ignored, but a file found twice still fails the
    // comparison.
    EXPECT_EQ(found, expected) << c.name;
  }
}

TEST(SidecarsOf, SkipsLinksAndFolders) {
  test::TempFolder folder;
  const std::string picture = folder.Write("a.jpg", "picture");
  const std::string elsewhere = folder.Write("other/secret", "not a sidecar");
  // The name fits and the target is a regular file, so only a look at the entry itself, without
  // following the link, can rule it out.
  fs::create_symlink(elsewhere, folder.path() + "a.xmp");
  folder.MakeFolder("a.json");
  EXPECT_TRUE(SidecarsOf(picture, "", SidecarRuleOf("xmp json", false)).empty());
}

// The base class sets up the folders and the method first; this adds the one option that the
// sidecar tests need.
struct SidecarHome : test::RemovalHome {
  explicit SidecarHome(RemovalMethod method = RemovalMethod::kGarbage) : RemovalHome(method) {
    settings.MoveSidecars = true;
  }
};

TEST(Sidecars, GoWithThePictureUnderItsActionAndComeBackWithUndo) {
  for (const RemovalMethod method : {RemovalMethod::kGarbage, RemovalMethod::kTrash}) {
    SidecarHome home(method);
    home.settings.GarbageKeepStructure = true;
    // With the structure kept, a file's place in the garbage folder starts with the name of its
    // root, so Pics/IMG_1.xmp ends up as Garbage/Pics/IMG_1.xmp.
    home.setup.roots = {home.folder.path() + "Pics"};
    for (const char* name : {"IMG_1.JPG", "IMG_1.JPG.xmp", "IMG_1.xmp", "IMG_2.JPG", "keep.jpg"}) {
      home.Picture(name);
    }
    RemovalAction action(home.status, home.settings, home.setup);
    ASSERT_EQ(action.Remove(home.pics + "IMG_1.JPG", home.pics + "keep.jpg"), std::nullopt);
    // The picture and its sidecars are counted apart: one removal and two sidecars here, but three
    // journal lines.
    EXPECT_EQ(action.removed(), 1);
    EXPECT_EQ(action.sidecars(), 2);
    EXPECT_TRUE(action.remarks().empty());
    for (const char* name : {"IMG_1.JPG", "IMG_1.JPG.xmp", "IMG_1.xmp"}) {
      EXPECT_FALSE(fs::exists(home.pics + name)) << name;
    }
    EXPECT_TRUE(home.Back("IMG_2.JPG"));
    if (method == RemovalMethod::kGarbage) {
      EXPECT_EQ(test::ReadFile(home.settings.Garbage + "/Pics/IMG_1.xmp"), "IMG_1.xmp");
    }

    // One journal line of each, under one action.
    const JournalContent journal = ReadRemovalJournal(home.setup.journal_path);
    ASSERT_EQ(journal.removals.size(), 3u);
    for (const RemovalRecord& r : journal.removals) EXPECT_EQ(r.action, 1) << r.original;

    const UndoOutcome undo = home.Undo();
    // Undo counts files and makes no difference between picture and sidecar, so the number is
    // three.
    EXPECT_EQ(undo.restored, 3) << undo.Text();
    for (const char* name : {"IMG_1.JPG", "IMG_1.JPG.xmp", "IMG_1.xmp"}) {
      // A picture's bytes are its own name, so this also catches files that came back under each
      // other's names.
      EXPECT_TRUE(home.Back(name)) << name;
    }
  }
}

TEST(Sidecars, AreNeverErasedAndTheSummarySaysSo) {
  SidecarHome home(RemovalMethod::kErased);
  for (const char* name : {"a.jpg", "a.xmp", "a.jpg.json"}) home.Picture(name);
  RemovalAction action(home.status, home.settings, home.setup);
  // The removal itself succeeds. The sidecars left behind are reported as remarks and not as a
  // failure.
  ASSERT_EQ(action.Remove(home.pics + "a.jpg"), std::nullopt);
  EXPECT_FALSE(fs::exists(home.pics + "a.jpg"));
  EXPECT_TRUE(home.Back("a.xmp"));
  EXPECT_TRUE(home.Back("a.jpg.json"));
  EXPECT_EQ(action.sidecars(), 0);
  ASSERT_EQ(action.remarks().size(), 2u);
  EXPECT_EQ(action.remarks()[0],
            home.pics + "a.xmp is kept: sidecars are moved with their picture, never erased.");
  // The 19 characters are "a.jpg.json", which has 10, and " is kept:", which has 9. The checks
  // also fix the order of the remarks, with the stem's sidecar before the full name's.
  EXPECT_EQ(action.remarks()[1].substr(0, home.pics.size() + 19),
            home.pics + "a.jpg.json is kept:");
}

TEST(Sidecars, StayWhenTheOptionIsOffOrThePictureStays) {
  {
    test::RemovalHome home;  // MoveSidecars off: removal as before
    for (const char* name : {"a.jpg", "a.xmp"}) home.Picture(name);
    home.Remove({"a.jpg"});
    EXPECT_TRUE(home.Back("a.xmp"));
  }
  {
    SidecarHome home;
    home.Picture("a.xmp");
    // This folder is never created, so the picture cannot be moved. The sidecar must then stay
    // too, or the two would be parted.
    home.settings.Garbage = home.folder.path() + "no-such-garbage";
    home.Picture("a.jpg");
    RemovalAction action(home.status, home.settings, home.setup);
    EXPECT_TRUE(action.Remove(home.pics + "a.jpg").has_value());
    EXPECT_TRUE(home.Back("a.jpg"));
    EXPECT_TRUE(home.Back("a.xmp"));
  }
}

}  // namespace
}  // namespace duovex
