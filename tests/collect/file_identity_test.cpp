/*
 * Checks that a file reachable through several paths ends up as one entry of the working file
 * list. Most tests build real files, symbolic links and hard links, put their folders on the
 * fixture's lists and compare what Run returns; the last hands a prepared list straight to
 * KeepOnePathPerFile. Each expected entry shows which path survives and which tag it carries.
 */
#include "collect/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/collect/collect_fixture.h"

namespace duovex {
namespace {

using test::Tagged;
using FileIdentityTest = test::FileListFixture;

TEST_F(FileIdentityTest, LinkBesideItsImageLeavesTheImage) {
  File("p/a.jpg");
  Link("a.jpg", "p/0-link.jpg");  // sorts first, yet the file's own entry is kept
  fresh.Add(At("p"));
  EXPECT_EQ(Run(), (std::vector<Tagged>{{"p/a.jpg", kTagNew}}));
}

TEST_F(FileIdentityTest, StrongestTagOfAllPathsGoesToTheKeptPath) {
  File("old/a.jpg");
  Link(At("old/a.jpg"), "new/link.jpg");
  scanned.Add(At("old"));
  fresh.Add(At("new"));
  // The tag of the link path, 10 for new, beats the 1 of the scanned folder and moves to the
  // file's own path.
  EXPECT_EQ(Run(), (std::vector<Tagged>{{"old/a.jpg", kTagNew}}));
}

TEST_F(FileIdentityTest, HardLinksBecomeOnePath) {
  File("p/b.jpg");
  std::filesystem::create_hard_link(At("p/b.jpg"), At("p/a.jpg"));
  File("p/c.jpg");  // same (empty) content, another file: stays
  fresh.Add(At("p"));
  // Neither hard link ranks above the other, so the path that sorts first stays, not the one made
  // first.
  EXPECT_EQ(Run(), (std::vector<Tagged>{{"p/a.jpg", kTagNew}, {"p/c.jpg", kTagNew}}));
}

TEST_F(FileIdentityTest, OneFolderReachedThroughTwoPaths) {
  File("real/a.jpg");
  Link(At("real"), "alias");
  fresh.Add(At("real"));
  scanned.Add(At("alias"));
  // Both entries are plain files below their folders, so again sorting picks alias/a.jpg, and the
  // new tag comes from real.
  EXPECT_EQ(Run(), (std::vector<Tagged>{{"alias/a.jpg", kTagNew}}));
}

TEST_F(FileIdentityTest, LinkInAnExcludedFolderExcludesTheLinkPathOnly) {
  File("p/a.jpg");
  Link(At("p/a.jpg"), "skip/link.jpg");
  fresh.Add(At("p"));
  fresh.Add(At("skip"));
  excluded.Add(At("skip"));
  EXPECT_EQ(Run(), (std::vector<Tagged>{{"p/a.jpg", kTagNew}}));
}

TEST_F(FileIdentityTest, SharedHintsAreSettledByTheFilesThemselves) {
  File("a.jpg");
  File("b.jpg");
  File("c.jpg");
  std::filesystem::create_hard_link(At("c.jpg"), At("d.jpg"));
  // One placeholder number for every entry, as some file systems report: the stats decide.
  const auto entry = [&](const char* name, std::int32_t tag) {
    return CollectedFile{.path = At(name), .tag = tag, .inode_hint = 7, .inode_known = true};
  };
  // d.jpg passes its stronger tag 10 to c.jpg, the same file; e.jpg is never created and still
  // keeps its entry.
  CollectedFiles files = {entry("a.jpg", 1),
                          entry("b.jpg", 1),
                          entry("c.jpg", 1),
                          entry("d.jpg", 10),
                          {.path = At("e.jpg"), .tag = 1, .inode_hint = 7}};
  CollectedList list;
  for (CollectedFile& f : files) list.push_back(&f);
  KeepOnePathPerFile(list);
  std::vector<Tagged> out;
  for (const CollectedFile* f : list) out.push_back({Relative(f->path), f->tag});
  EXPECT_EQ(out, (std::vector<Tagged>{{"a.jpg", 1}, {"b.jpg", 1}, {"c.jpg", 10}, {"e.jpg", 1}}));
}

}  // namespace
}  // namespace duovex
