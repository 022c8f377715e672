/*
 * Checks the rules for editing a list of folders: when one path counts as inside another, which
 * additions are refused, what a checked entry pushes out of its list, and where the selection goes
 * after a deletion. Lists are built from plain Entry values and turned back into them, so order
 * and check marks are compared together. The dropping of nested folders is also held against a
 * slower reference on random lists, with fixed seeds so that a failure can be repeated.
 */
#include "collect/folder_list_editing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace duovex {
namespace {

struct Entry {
  std::string path;
  bool checked = false;
  bool operator==(const Entry&) const = default;
};

// Add sorts entries into its own order, so an index into the input is not an index into the list.
FolderList MakeList(const std::vector<Entry>& entries) {
  FolderList list;
  for (const Entry& entry : entries) list.Add(entry.path, entry.checked);
  return list;
}

std::vector<Entry> EntriesOf(const FolderList& list) {
  std::vector<Entry> entries;
  for (const FolderEntry& entry : list.entries()) entries.push_back({entry.path, entry.checked});
  return entries;
}

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of Entry.
void PrintTo(const Entry& entry, std::ostream* out) {
  *out << '"' << entry.path << '"' << (entry.checked ? " [x]" : " [ ]");
}

TEST(LiesInsideFolder, ByteExactPrefixFollowedBySeparator) {
  struct Case {
    const char* path;
    const char* entry;
    bool inside;
  };
  // The byte after the prefix decides: "/photos2004" goes on with '2' and is outside,
  // "/photos/2004" with a separator and is inside. An entry that itself ends in a separator, such
  // as "/", needs no further one, which is why "/" lies inside itself.
  const Case cases[] = {
      {.path = "/photos/2004", .entry = "/photos", .inside = true},
      {.path = "/photos/2004/May", .entry = "/photos", .inside = true},
      {.path = "/photos2004", .entry = "/photos", .inside = false},
      {.path = "/photos", .entry = "/photos", .inside = false},
      {.path = "/photo", .entry = "/photos", .inside = false},
      {.path = "/Photos/2004", .entry = "/photos", .inside = false},
      {.path = "/photos/2004", .entry = "/Photos", .inside = false},
      {.path = "/", .entry = "/", .inside = true},
      {.path = "/anything/at/all", .entry = "/", .inside = true},
      {.path = "/photos/2004", .entry = "/photos/", .inside = true},
      {.path = "/photos", .entry = "", .inside = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiesInsideFolder(c.path, c.entry), c.inside)
        << "path \"" << c.path << "\" entry \"" << c.entry << '"';
  }
}

TEST(AddFolder, RefusesWhatTheListAlreadyCovers) {
  struct Case {
    const char* name;
    std::vector<Entry> before;
    std::string added;
    std::vector<Entry> after;
  };
  // Equality has to be tested apart from LiesInsideFolder, which is false for "/photos" in
  // "/photos". What is added comes in unchecked.
  const Case cases[] = {
      {.name = "inside a checked entry",
       .before = {{"/photos", true}},
       .added = "/photos/2004",
       .after = {{"/photos", true}}},
      {.name = "inside an unchecked entry",
       .before = {{"/photos", false}},
       .added = "/photos/2004",
       .after = {{"/photos", false}, {"/photos/2004", false}}},
      {.name = "equal to a checked entry",
       .before = {{"/photos", true}},
       .added = "/photos",
       .after = {{"/photos", true}}},
      {.name = "equal to an unchecked entry",
       .before = {{"/photos", false}},
       .added = "/photos",
       .after = {{"/photos", false}}},
      {.name = "under a checked root",
       .before = {{"/", true}},
       .added = "/home/user",
       .after = {{"/", true}}},
      {.name = "the root under a checked root",
       .before = {{"/", true}},
       .added = "/",
       .after = {{"/", true}}},
      {.name = "a sibling sharing a prefix",
       .before = {{"/photos", true}},
       .added = "/photosOld",
       .after = {{"/photos", true}, {"/photosOld", false}}},
      {.name = "a case-differing path",
       .before = {{"/photos", true}},
       .added = "/Photos/2004",
       .after = {{"/photos", true}, {"/Photos/2004", false}}},
      {.name = "a parent of existing entries",
       .before = {{"/photos/2004", true}, {"/music", false}},
       .added = "/Photos",
       .after = {{"/music", false}, {"/Photos", false}, {"/photos/2004", true}}},
      {.name = "an empty path",
       .before = {{"/photos", false}},
       .added = "",
       .after = {{"/photos", false}}},
  };
  for (const Case& c : cases) {
    FolderList list = MakeList(c.before);
    AddFolder(list, c.added);
    EXPECT_EQ(EntriesOf(list), c.after) << c.name;
  }
}

TEST(DropNestedFolders, CheckedEntryRemovesWhatItCoversInItsOwnListOnly) {
  // /photos covers /photos/2004 and /photos/2004/May, whose own check mark does not save it; the
  // other three differ in case, separator or name.
  const std::vector<Entry> entries = {{"/photos", true},          {"/photos/2004", false},
                                      {"/photos/2004/May", true}, {"/photos2004", false},
                                      {"/Photos/2005", false},    {"/music", false}};
  FolderList list = MakeList(entries);
  FolderList other = MakeList(entries);
  int index = -1;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.at(i).path == "/photos") index = i;
  }
  // Stops here if the entry was not found, since DropNestedFolders does nothing for -1.
  ASSERT_GE(index, 0);

  DropNestedFolders(list, index);

  const std::vector<Entry> expected = {
      {"/music", false}, {"/photos", true}, {"/Photos/2005", false}, {"/photos2004", false}};
  EXPECT_EQ(EntriesOf(list), expected);
  EXPECT_EQ(EntriesOf(other), EntriesOf(MakeList(entries)));
}

TEST(DropNestedFolders, CheckedRootRemovesEveryOtherEntry) {
  FolderList list = MakeList({{"/", true}, {"/a", false}, {"/b/c", true}});
  // LiesInsideFolder counts "/" as inside "/", so the entry at the given index must be spared
  // explicitly.
  DropNestedFolders(list, 0);
  EXPECT_EQ(EntriesOf(list), (std::vector<Entry>{{"/", true}}));
}

// The dropping as it was: one deletion at a time from the end down, quadratic in the list's
// length, kept as the reference for the one-pass dropping.
void DropNestedFoldersOneByOne(FolderList& list, int index) {
  if (index < 0 || index >= list.Count() || !list.at(index).checked) return;
  // A copy, because deletions at lower positions move the entry.
  const std::string outer = list.at(index).path;
  // Going down keeps index valid: it is passed before any deletion below it can shift the entry.
  for (int j = list.Count() - 1; j >= 0; --j) {
    if (j != index && LiesInsideFolder(list.at(j).path, outer)) list.Delete(j);
  }
}

TEST(DropNestedFolders, DropsAsOneDeletionAtATimeOnSeededRandomLists) {
  // Few, similar names make nested paths and near misses frequent: "/a b" and "/A" both resemble
  // "/a" without lying inside it.
  const char* parts[] = {"a", "A", "b", "a b", "c"};
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // mt19937 gives the same numbers with every standard library, which the standard distributions
    // do not, hence the plain remainder.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<Entry> entries;
    for (int i = pick(30); i >= 0; --i) {
      std::string path;
      for (int depth = pick(4); depth >= 0; --depth) path += std::string("/") + parts[pick(5)];
      // About one path in ten becomes the root or ends in a separator.
      if (pick(10) == 0) path = pick(2) ? "/" : path + "/";
      entries.push_back({path, pick(2) == 0});
    }
    const FolderList start = MakeList(entries);
    // Starts at -1 and ends at Count, one step outside the list on either side, where nothing may
    // change.
    for (int index = -1; index <= start.Count(); ++index) {
      FolderList dropped = start;
      FolderList reference = start;
      // From -1, no selection, to the last entry; dropping has to carry the selection along as
      // single deletions would.
      const int selected = pick(start.Count() + 1) - 1;
      dropped.Select(selected);
      reference.Select(selected);
      DropNestedFolders(dropped, index);
      DropNestedFoldersOneByOne(reference, index);
      ASSERT_EQ(EntriesOf(dropped), EntriesOf(reference)) << "seed " << seed << ", index " << index;
      ASSERT_EQ(dropped.selected(), reference.selected()) << "seed " << seed << ", index " << index;
    }
  }
}

TEST(DropNestedFolders, DoesNothingWithoutACheckedEntryUnderThePointer) {
  const std::vector<Entry> entries = {{"/photos", false}, {"/photos/2004", false}, {"", true}};
  // -1 is a release below the last entry; 1 is unchecked; the empty entry covers nothing.
  for (int index : {-1, 0, 1, 3, 99}) {
    FolderList list = MakeList(entries);
    DropNestedFolders(list, index);
    EXPECT_EQ(list.Count(), 3) << "index " << index;
  }
}

TEST(DeleteSelectedFolder, SelectsTheFollowingEntryThenWalksBackwards) {
  FolderList list = MakeList({{"/a"}, {"/b"}, {"/c"}, {"/d"}});
  list.Select(1);
  struct Step {
    std::vector<std::string> left;
    int selected;
  };
  // Deleting /b leaves /c at index 1 and selects it, then /d; /d has no follower, so the selection
  // steps back to 0, and to -1 once the list is empty.
  const Step steps[] = {
      {.left = {"/a", "/c", "/d"}, .selected = 1},
      {.left = {"/a", "/d"}, .selected = 1},
      {.left = {"/a"}, .selected = 0},
      {.left = {}, .selected = -1},
      {.left = {}, .selected = -1},  // nothing selected: nothing happens
  };
  for (const Step& step : steps) {
    DeleteSelectedFolder(list);
    std::vector<std::string> left;
    for (const FolderEntry& entry : list.entries()) left.push_back(entry.path);
    EXPECT_EQ(left, step.left);
    EXPECT_EQ(list.selected(), step.selected);
  }
}

TEST(DeleteSelectedFolder, NoSelectionLeavesTheListAlone) {
  FolderList list = MakeList({{"/a"}, {"/b"}});
  DeleteSelectedFolder(list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.selected(), -1);
}

}  // namespace
}  // namespace duovex
