/*
 * Checks which names count as pictures and what a folder walk collects, in which order and under
 * which paths. The walk tests build a small tree in a temporary folder, run ScanFolder over it and
 * compare the collected paths relative to the tree's root. Where the order inside a group depends
 * on the directory listing, the paths are sorted before the comparison. The fixture's observer and
 * status tie the walk to its caller: the number of message pumps tells how far a walk went, and a
 * stop requested from a pump comes back as a Cancelled exception.
 */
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

// Scan starts from an empty list at each call, so several scans in one test do not add up. It
// resolves its argument below the tree and leaves the extra formats off; tests that need another
// entry or option call ScanFolder directly.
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
  // The expected number is the extension's place in the table, -1 for no match. The dot belongs to
  // the match: ".jpg" alone gives 2, while "jpg" and "ajpg" give -1. Only the end of the name
  // counts, so "a.jpg.txt" is no picture.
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

// The files are created in the reverse of the expected order within p, so creation order cannot
// pass by accident. No folder holds two files of one extension, which fixes the whole order and
// lets the paths be compared unsorted.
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
    // Without the option the places from 5 up turn into -1 and the rest stay: "a.png" goes from 5
    // to -1, "a.jpg" remains 2, and a name that never matched remains -1.
    EXPECT_EQ(MatchImageExtension(c.name), c.extension < 5 ? c.extension : -1) << c.name;
  }
}

TEST(MatchImageExtension, RawFormatsOnlyWithTheirOption) {
  struct Case {
    const char* name;
    bool extra;
    bool raw;
    int extension;
  };
  // Places do not shift with the options: "a.dng" is 13 even with the extra formats off, because
  // places 5 to 12 stay reserved for them. A place therefore names the same extension under any
  // combination.
  const Case cases[] = {
      {.name = "a.dng", .extra = false, .raw = true, .extension = 13},
      {.name = "a.CR2", .extra = false, .raw = true, .extension = 14},
      {.name = "a.3fr", .extra = true, .raw = true, .extension = 27},
      {.name = "a.RWL", .extra = false, .raw = true, .extension = 29},
      {.name = "a.nef", .extra = true, .raw = false, .extension = -1},
      // The two options are apart: RAW on leaves the extra formats out, and the five stay.
      {.name = "a.png", .extra = false, .raw = true, .extension = -1},
      {.name = "a.png", .extra = true, .raw = true, .extension = 5},
      {.name = "a.jpg", .extra = false, .raw = true, .extension = 2},
      {.name = "a.xdng", .extra = false, .raw = true, .extension = -1},
      {.name = "dng", .extra = false, .raw = true, .extension = -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchImageExtension(c.name, c.extra, c.raw), c.extension)
        << c.name << " extra " << c.extra << " raw " << c.raw;
  }
}

TEST_F(ScanFolderTest, ExtraFormatsAreCollectedAfterTheFiveInTableOrder) {
  for (const char* name : {"p/k.jxl", "p/j.avif", "p/i.heif", "p/h.HEIC", "p/g.tiff", "p/f.tif",
                           "p/e.webp", "p/d.png", "p/c.ico", "p/b.jpg", "p/a.bmp"}) {
    File(name);
  }
  CollectedFiles files;
  // The sixth argument turns the extra formats on. The letters a to k follow the table order, so
  // the expected list reads alphabetically although the files were created from k down to a.
  ScanFolder(status, files, At("p"), false, kTag, true);
  EXPECT_EQ(Paths(files), (Names{"p/a.bmp", "p/b.jpg", "p/c.ico", "p/d.png", "p/e.webp", "p/f.tif",
                                 "p/g.tiff", "p/h.HEIC", "p/i.heif", "p/j.avif", "p/k.jxl"}));
  // The same tree without the option: the eight extra files disappear and the first three keep
  // their order.
  EXPECT_EQ(Paths(Scan("p", false)), (Names{"p/a.bmp", "p/b.jpg", "p/c.ico"}));
}

TEST_F(ScanFolderTest, ManyFilesOfOneExtensionKeepThemTogether) {
  // Odd numbers become .jpg and even ones .bmp, ten of each, so the first jpg must stand at index
  // 10. The order inside a group is left unchecked because it depends on the listing.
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
  // Both expected files belong to the jpg group, so the listing decides which comes first; sorting
  // removes that.
  Names paths = Paths(Scan("p", true));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (Names{"p/.hidden.jpg", "p/.jpg"}));
  // A hidden folder that is itself the entry is read like any other.
  EXPECT_EQ(Paths(Scan(".top", true)), (Names{".top/a.jpg"}));
}

// Matching goes by the name alone, so the folder itself is listed among the pictures of p, and its
// contents follow when it is entered as a subfolder.
TEST_F(ScanFolderTest, SubfolderNamedLikeAnImageIsCollectedAndEntered) {
  File("p/album.jpg/inner.bmp");
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/album.jpg", "p/album.jpg/inner.bmp"}));
}

TEST_F(ScanFolderTest, NamesWithLineBreaksAreLeftOut) {
  File("p/ok.jpg");
  File("p/two\nlines.jpg");
  File("p/carriage\rreturn.jpg");
  File("p/broken\nfolder/inside.jpg");
  File("p/notes\nabout.txt");  // no picture: not worth a line
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/ok.jpg"}));
  // Each left-out picture and folder is named in the log, its line break written as \n.
  std::vector<std::string> lines;
  const std::string log = status.log_text();
  // Log lines end in \r\n, and line breaks inside names are written as visible escapes, so
  // splitting at \r\n cannot cut a name in two. Advancing by 2 steps over the ending.
  for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(log.substr(at, end - at));
  }
  // The order of the reports depends on the listing, so the lines are sorted before they are
  // compared.
  std::sort(lines.begin(), lines.end());
  const std::string suffix = " is left out: a name with a line break cannot be stored";
  EXPECT_EQ(lines, (Names{"T: " + At("p/broken\\nfolder") + suffix,
                          "T: " + At("p/carriage\\rreturn.jpg") + suffix,
                          "T: " + At("p/two\\nlines.jpg") + suffix}));
}

TEST_F(ScanFolderTest, TrailingSeparatorIsNotDoubled) {
  File("p/a.jpg");
  CollectedFiles files;
  // At never ends in a separator, so one is added here by hand. A doubled one would give
  // "p//a.jpg", which no longer equals the path of the same file found through another entry.
  ScanFolder(status, files, At("p") + "/", false, kTag);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, At("p/a.jpg"));
}

// Entering either link would list the same pictures again under longer paths, such as
// p/sub/up/a.jpg, and could go round repeatedly.
TEST_F(ScanFolderTest, LinkLoopIsNotEnteredAgain) {
  File("p/a.jpg");
  File("p/sub/b.jpg");
  Link("..", "p/sub/up");           // back to p, which is on the walk
  Link(At("p/sub"), "p/sub/self");  // the folder being read
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/a.jpg", "p/sub/b.jpg"}));
}

TEST_F(ScanFolderTest, LinksToFoldersOffTheWalkAreFollowedOnce) {
  File("elsewhere/e.jpg");
  File("p/a.jpg");
  Link("../elsewhere", "p/two");
  Link(At("elsewhere"), "p/one");  // the same folder again: read under the first link by name
  // "one" sorts before "two", so the picture appears under p/one although that link was created
  // second.
  Names paths = Paths(Scan("p", true));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (Names{"p/a.jpg", "p/one/e.jpg"}));
}

TEST_F(ScanFolderTest, AFolderReachedAsItselfAndThroughALinkIsReadUnderItsOwnPath) {
  File("p/real/r.jpg");
  File("p/b/deep/d.jpg");
  // A walk that followed this link as soon as it met it would list p/a-link/r.jpg and then have to
  // skip the real folder. The expected path p/real/r.jpg shows that the real folder wins whatever
  // the names.
  Link("real", "p/a-link");          // before "real" by name, but a link
  Link("../../b/deep", "p/a/deep");  // the link is met first, in a folder read before b
  Names paths = Paths(Scan("p", true));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (Names{"p/b/deep/d.jpg", "p/real/r.jpg"}));
}

// Folders d0 .. d9, each holding a picture and links to every folder of the maze and to the
// root: the paths through the maze that never revisit a folder on their own walk number in the
// millions, so only reading each folder once ends the walk.
TEST_F(ScanFolderTest, ALinkMazeReadsEachFolderOnce) {
  constexpr int kFolders = 10;
  File("maze/top.jpg");
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = "maze/d" + std::to_string(i);
    File(folder + "/p" + std::to_string(i) + ".jpg");
    for (int j = 0; j < kFolders; ++j) {
      // A link text is resolved from the folder that holds the link, so "." leads to that folder
      // itself and "../d3" to its neighbour.
      Link(j == i ? "." : "../d" + std::to_string(j), folder + "/to" + std::to_string(j));
    }
    Link("..", folder + "/up");
    Link(At("maze"), folder + "/root");
  }
  // A walk that has read far more folders than the maze holds is stopped, as the user would.
  observer.on_process_messages = [&] {
    // The stop makes Scan throw Cancelled, so a runaway walk fails the test instead of hanging it.
    if (observer.process_messages_calls > 1000) status.RequestCancel();
  };
  const CollectedFiles files = Scan("maze", true);
  Names paths = Paths(files);
  std::sort(paths.begin(), paths.end());
  Names expected = {"maze/top.jpg"};
  for (int i = 0; i < kFolders; ++i) {
    expected.push_back("maze/d" + std::to_string(i) + "/p" + std::to_string(i) + ".jpg");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(paths, expected);
}

TEST_F(ScanFolderTest, PseudoFileSystemsAreNotEnteredThroughALink) {
  File("p/a.jpg");
  Link("/proc", "p/proc");
  Link("/sys", "p/sys");
  observer.on_process_messages = [&] {
    if (observer.process_messages_calls > 1000) status.RequestCancel();
  };
  EXPECT_EQ(Paths(Scan("p", true)), (Names{"p/a.jpg"}));
  EXPECT_EQ(observer.process_messages_calls, 3);  // p read, each link looked at and left
}

TEST_F(ScanFolderTest, APseudoFileSystemNamedAsTheEntryIsRead) {
  CollectedFiles files;
  ScanFolder(status, files, "/proc/self", false, kTag);
  // Without subfolders one folder means one pump. The count runs on over later scans, so it is
  // checked before the next one.
  EXPECT_EQ(observer.process_messages_calls, 1);
  // Its subfolders are on the same file system, so they are read too; stopping still answers.
  observer.on_process_messages = [&] { status.RequestCancel(); };
  EXPECT_THROW(ScanFolder(status, files, "/proc/self", true, kTag), Cancelled);
}

TEST_F(ScanFolderTest, UnusableEntriesAddNothing) {
  File("file.jpg");
  const std::string unusable[] = {"", "relative/folder", At("missing"), At("file.jpg")};
  for (const std::string& path : unusable) {
    CollectedFiles files;
    // The path goes in as it stands: through At, "" would become the tree's root and the relative
    // path an absolute one. An entry that cannot be read must neither add files nor throw.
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
  // InodeOf follows links, as the hint does: b.jpg must carry the number of a.jpg, not that of the
  // link itself.
  const ino_t target = test::InodeOf(At("p/a.jpg"));
  EXPECT_TRUE(files[0].inode_known && !files[0].is_link);
  EXPECT_EQ(files[0].inode_hint, target);
  EXPECT_TRUE(files[1].inode_known && files[1].is_link);
  EXPECT_EQ(files[1].inode_hint, target);
  // A dangling link is still listed (loading drops it) but has no identity.
  EXPECT_TRUE(!files[2].inode_known && files[2].is_link);
}

TEST_F(ScanFolderTest, StopRequestEndsTheWalk) {
  // With p this makes six folders, so a walk that ignored the stop would pump beyond the third
  // call. Exactly 3 pumps at the end show that it went no further.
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
