/*
 * Checks the path comparisons and the folder list, which keeps its entries sorted without regard
 * to ASCII case while flags and selection move with their entry.
 */
#include "core/folder_list.h"

#include <gtest/gtest.h>

#include "core/path_order.h"

namespace duovex {
namespace {

TEST(PathOrder, FoldsAsciiCaseAndBreaksTiesByBytes) {
  EXPECT_LT(CompareFolded("/a/B", "/a/c"), 0);
  EXPECT_GT(CompareFolded("/a/c", "/a/B"), 0);
  EXPECT_EQ(CompareFoldedOnly("/X.JPG", "/x.jpg"), 0);
  EXPECT_LT(CompareFolded("/X.JPG", "/x.jpg"), 0);  // 'X' < 'x' in bytes
  EXPECT_EQ(CompareFolded("/x.jpg", "/x.jpg"), 0);
  EXPECT_LT(CompareOrdinal("B", "a"), 0);  // upper case before lower case
  EXPECT_LT(CompareOrdinal("abc", "abcd"), 0);
  // 0xC3 is negative as a signed char and would then sort before 'z'.
  EXPECT_GT(CompareOrdinal("\xC3\xA9", "z"), 0);  // bytes compare unsigned
}

TEST(FolderList, AddKeepsCaseFoldedOrderAndFlags) {
  FolderList list;
  list.Add("/photos/b");
  const int a = list.Add("/Photos/A", true);
  list.Add("/photos/c");
  EXPECT_EQ(a, 0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.at(0).path, "/Photos/A");
  EXPECT_TRUE(list.at(0).checked);
  EXPECT_EQ(list.at(1).path, "/photos/b");
  EXPECT_FALSE(list.at(1).checked);
}

TEST(FolderList, SelectionFollowsItsEntry) {
  FolderList list;
  list.Add("/b");
  list.Select(0);
  list.Add("/a");
  EXPECT_EQ(list.selected(), 1);
  // Removing the entry ahead moves the selection from 1 to 0; removing the selected, last entry
  // leaves none, shown as -1.
  list.Delete(0);
  EXPECT_EQ(list.selected(), 0);
  list.Delete(0);
  EXPECT_EQ(list.selected(), -1);
}

}  // namespace
}  // namespace duovex
