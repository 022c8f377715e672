#include "collect/scan_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/error.h"
#include "tests/collect/collect_fixture.h"

namespace duovex {
namespace {

using Names = std::vector<std::string>;

struct ScanFolderTest : test::CollectFixture {
  CollectedFiles Scan(const std::string& relative, bool subfolders) {
    CollectedFiles files;
    ScanFolder(status, files, At(relative), subfolders, kTag);
    return files;
  }
  static constexpr std::int32_t kTag = 10;
};

TEST(MatchImageExtension, FiveExtensionsWithLetterCaseIgnored) {
  struct Case {
    const char* name;
    int extension;
  };
  const Case cases[] = {
      {.name = "a.bmp", .extension = 0},   {.name = "a.GIF", .extension = 1},
      {.name = "a.jpg", .extension = 2},   {.name = "a.JpG", .extension = 2},
      {.name = "a.jpeg", .extension = 3},  {.name = "a.JPEG", .extension = 3},
      {.name = "a.ico", .extension = 4},   {.name = ".jpg", .extension = 2},
      {.name = "x.y.jpg", .extension = 2}, {.name = "a.jpg.txt", .extension = -1},
      {.name = "jpg", .extension = -1},    {.name = "ajpg", .extension = -1},
      {.name = "a.pjpg", .extension = -1}, {.name = "a.jpe", .extension = -1},
      {.name = "a.", .extension = -1},     {.name = "", .extension = -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchImageExtension(c.name), c.extension) << c.name;
}

TEST_F(ScanFolderTest, ExtensionGroupsInTableOrderThenSubfoldersDepthFirst) {
  for (const char* name : {"p/e.ico", "p/d.jpeg", "p/c.JPG", "p/b.gif", "p/a.bmp", "p/x.txt",
                           "p/sub/y.jpg", "p/sub/deeper/z.jpg", "p/sub/deeper/w.bmp"}) {
    File(name);
  }
  const auto files = Scan("p", true);
  EXPECT_EQ(Paths(files), (Names{"p/a.bmp", "p/b.gif", "p/c.JPG", "p/d.jpeg", "p/e.ico",
                                 "p/sub/y.jpg", "p/sub/deeper/w.bmp", "p/sub/deeper/z.jpg"}));
  for (const CollectedFile& file : files) EXPECT_EQ(file.tag, kTag);
}

TEST(MatchImageExtension, ExtraFormatsFollowTheFiveOnlyWhenAsked) {
  struct Case {
    const char* name;
    int extension;
  };
  const Case cases[] = {
      {.name = "a.png", .extension = 5},       {.name = "a.WebP", .extension = 6},
      {.name = "a.tif", .extension = 7},       {.name = "a.TIFF", .extension = 8},
      {.name = "a.heic", .extension = 9},      {.name = "a.HEIF", .extension = 10},
      {.name = "a.avif", .extension = 11},     {.name = "a.jxl", .extension = 12},
      {.name = "a.jpg", .extension = 2},       {.name = "a.xtif", .extension = -1},
      {.name = "a.tiff.txt", .extension = -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchImageExtension(c.name, true), c.extension) << c.name;
    EXPECT_EQ(MatchImageExtension(c.name), c.extension < 5 ? c.extension : -1) << c.name;
  }
}

TEST_F(ScanFolderTest, ExtraFormatsAreCollectedAfterTheFiveInTableOrder) {
  for (const char* name : {"p/k.jxl", "p/j.avif", "p/i.heif", "p/h.HEIC", "p/g.tiff", "p/f.tif",
                           "p/e.webp", "p/d.png", "p/c.ico", "p/b.jpg", "p/a.bmp"}) {
    File(name);
  }
  CollectedFiles files;
  ScanFolder(status, files, At("p"), false, kTag, true);
  EXPECT_EQ(Paths(files), (Names{"p/a.bmp", "p/b.jpg", "p/c.ico", "p/d.png", "p/e.webp", "p/f.tif",
                                 "p/g.tiff", "p/h.HEIC", "p/i.heif", "p/j.avif", "p/k.jxl"}));
  EXPECT_EQ(Paths(Scan("p", false)), (Names{"p/a.bmp", "p/b.jpg", "p/c.ico"}));
}

TEST_F(ScanFolderTest, ManyFilesOfOneExtensionKeepThemTogether) {
  for (int i = 0; i < 20; ++i) {
    File("p/f" + std::to_string(i) + (i % 2 ? ".jpg" : ".bmp"));
  }
  const auto files = Scan("p", false);
  ASSERT_EQ(files.size(), 20u);
  // All bmp matches come before all jpg matches, whatever the listing order.
  const auto first_jpg = std::find_if(
      files.begin(), files.end(), [](const CollectedFile& f) { return f.path.ends_with(".jpg"); });
  EXPECT_EQ(first_jpg - files.begin(), 10);
  EXPECT_TRUE(std::all_of(first_jpg, files.end(),
                          [](const CollectedFile& f) { return f.path.ends_with(".jpg"); }));
}

TEST_F(ScanFolderTest, WithoutTheFlagOnlyTheFolderItself) {
  File("p/a.jpg");
  File("p/sub/b.jpg");
  EXPECT_EQ(Paths(Scan("p", false)), (Names{"p/a.jpg"}));
}

TEST_F(ScanFolderTest, HiddenFilesCollectedHiddenSubfoldersNotEntered) {
  File("p/.hidden.jpg");
  File("p/.jpg");
  File("p/.secret/inside.jpg");
  File(".top/a.jpg");
  Names paths = Paths(Scan("p", true));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (Names{"p/.hidden.jpg", "p/.jpg"}));
  // A hidden folder that is itself the entry is read like any other.
  EXPECT_EQ(Paths(Scan(".top", true)), (Names{".top/a.jpg"}));
}

TEST_F(ScanFolderTest, SubfolderNamedLikeAnImageIsCollectedAndEntered) {
  File("p/album.jpg/inner.bmp");
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/album.jpg", "p/album.jpg/inner.bmp"}));
}

TEST_F(ScanFolderTest, NamesWithLineBreaksAreLeftOut) {
  File("p/ok.jpg");
  File("p/two\nlines.jpg");
  File("p/carriage\rreturn.jpg");
  File("p/broken\nfolder/inside.jpg");
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/ok.jpg"}));
}

TEST_F(ScanFolderTest, TrailingSeparatorIsNotDoubled) {
  File("p/a.jpg");
  CollectedFiles files;
  ScanFolder(status, files, At("p") + "/", false, kTag);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, At("p/a.jpg"));
}

TEST_F(ScanFolderTest, LinkLoopIsNotEnteredAgain) {
  File("p/a.jpg");
  File("p/sub/b.jpg");
  Link("..", "p/sub/up");           // back to p, which is on the walk
  Link(At("p/sub"), "p/sub/self");  // the folder being read
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/a.jpg", "p/sub/b.jpg"}));
}

TEST_F(ScanFolderTest, LinksToFoldersOffTheWalkAreFollowed) {
  File("elsewhere/e.jpg");
  File("p/a.jpg");
  Link(At("elsewhere"), "p/one");
  Link("../elsewhere", "p/two");  // the same folder twice is no loop
  Names paths = Paths(Scan("p", true));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (Names{"p/a.jpg", "p/one/e.jpg", "p/two/e.jpg"}));
}

TEST_F(ScanFolderTest, UnusableEntriesAddNothing) {
  File("file.jpg");
  const std::string unusable[] = {"", "relative/folder", At("missing"), At("file.jpg")};
  for (const std::string& path : unusable) {
    CollectedFiles files;
    ScanFolder(status, files, path, true, kTag);
    EXPECT_TRUE(files.empty()) << '"' << path << '"';
  }
}

TEST_F(ScanFolderTest, UnreadableSubfolderIsSkippedSilently) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  File("p/a.jpg");
  File("p/locked/b.jpg");
  std::filesystem::permissions(At("p/locked"), std::filesystem::perms::none);
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/a.jpg"}));
}

TEST_F(ScanFolderTest, InodeHintsNameTheFileALinkLeadsTo) {
  File("p/a.jpg");
  Link("a.jpg", "p/b.jpg");
  Link("gone.jpg", "p/c.jpg");
  auto files = Scan("p", false);
  ASSERT_EQ(files.size(), 3u);
  std::sort(files.begin(), files.end(),
            [](const CollectedFile& x, const CollectedFile& y) { return x.path < y.path; });
  const ino_t target = test::InodeOf(At("p/a.jpg"));
  EXPECT_TRUE(files[0].inode_known && !files[0].is_link);
  EXPECT_EQ(files[0].inode_hint, target);
  EXPECT_TRUE(files[1].inode_known && files[1].is_link);
  EXPECT_EQ(files[1].inode_hint, target);
  // A dangling link is still listed (loading drops it) but has no identity.
  EXPECT_TRUE(!files[2].inode_known && files[2].is_link);
}

TEST_F(ScanFolderTest, StopRequestEndsTheWalk) {
  for (int i = 0; i < 5; ++i) File("p/s" + std::to_string(i) + "/a.jpg");
  int pumps = 0;
  observer.on_process_messages = [&] {
    if (++pumps == 3) status.RequestCancel();
  };
  CollectedFiles files;
  EXPECT_THROW(ScanFolder(status, files, At("p"), true, kTag), Cancelled);
  EXPECT_EQ(pumps, 3);
}

}  // namespace
}  // namespace duovex
