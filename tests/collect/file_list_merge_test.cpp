#include "collect/file_list_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/path_order.h"
#include "core/working_sets.h"
#include "tests/collect/collect_fixture.h"

namespace duovex {
namespace {

using test::Tagged;

// With more than one thread, the forms on threads, sorting on threads from two files on and
// merging in parts of one entry on.
std::vector<Tagged> SortAndMerge(const std::vector<Tagged>& input, int threads = 1) {
  CollectedFiles files;
  for (const Tagged& t : input) files.push_back({.path = t.path, .tag = t.tag});
  CollectedList list;
  if (threads == 1) {
    list = SortCollectedFiles(files);
    MergeCollectedFiles(list);
  } else {
    ParallelWork work(threads);
    list = SortCollectedFiles(files, work, 2);
    MergeCollectedFiles(list, work, 1);
  }
  std::vector<Tagged> out;
  for (const CollectedFile* f : list) out.push_back({f->path, f->tag});
  return out;
}

TEST(FileListMerge, KeepsEachPathOnceWithItsStrongestTag) {
  struct Case {
    const char* name;
    std::vector<Tagged> input;
    std::vector<Tagged> expected;
  };
  const Case cases[] = {
      {.name = "one scanned file stays", .input = {{"/a/x.jpg", 1}}, .expected = {{"/a/x.jpg", 1}}},
      {.name = "one excluded file goes", .input = {{"/a/x.jpg", 100}}, .expected = {}},
      {.name = "new beats scanned",
       .input = {{"/a/x.jpg", 1}, {"/a/x.jpg", 10}, {"/a/x.jpg", 1}},
       .expected = {{"/a/x.jpg", 10}}},
      {.name = "excluded beats both",
       .input = {{"/a/x.jpg", 10}, {"/a/x.jpg", 100}, {"/a/x.jpg", 1}, {"/a/y.jpg", 1}},
       .expected = {{"/a/y.jpg", 1}}},
      {.name = "case forms are two paths and exclusion reaches one form only",
       .input = {{"/A/x.jpg", 100}, {"/a/x.jpg", 10}, {"/a/X.jpg", 1}},
       .expected = {{"/a/X.jpg", 1}, {"/a/x.jpg", 10}}},
      {.name = "byte-equal paths meet even among case-equal ones",
       .input = {{"/p/X.jpg", 1}, {"/p/x.jpg", 1}, {"/p/X.jpg", 10}, {"/p/x.jpg", 100}},
       .expected = {{"/p/X.jpg", 10}}},
      {.name = "case-folded order",
       .input = {{"/p/c.JPG", 1}, {"/p/B.jpg", 1}, {"/p/a.jpg", 1}, {"/P/b/z.bmp", 1}},
       .expected = {{"/p/a.jpg", 1}, {"/p/B.jpg", 1}, {"/P/b/z.bmp", 1}, {"/p/c.JPG", 1}}},
      {.name = "empty list", .input = {}, .expected = {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SortAndMerge(c.input), c.expected) << c.name;
}

// The plain reading of the merge: per distinct path the largest tag, excluded paths dropped,
// in the case-folded order with the byte tie-break.
std::vector<Tagged> PlainMerge(const std::vector<Tagged>& input) {
  std::map<std::string, std::int32_t> strongest;
  for (const Tagged& t : input) {
    auto [it, fresh] = strongest.try_emplace(t.path, t.tag);
    if (!fresh) it->second = std::max(it->second, t.tag);
  }
  std::vector<Tagged> out;
  for (const auto& [path, tag] : strongest) {
    if (tag != kTagExcluded) out.push_back({path, tag});
  }
  std::sort(out.begin(), out.end(),
            [](const Tagged& a, const Tagged& b) { return LessFolded(a.path, b.path); });
  return out;
}

// Random paths over an alphabet that sits on every edge of the letter folding: both cases,
// the bytes just outside 'A'..'Z' and 'a'..'z', and bytes with the top bit set whose low seven
// bits spell a letter. Long shared prefixes and long lists reach the eight-byte sort digits.
constexpr char kAlphabet[] = "aAzZbB@[`{/.\xC1\xE1\xDA";
constexpr std::size_t kLetters = sizeof kAlphabet - 1;

std::string RandomPath(std::mt19937& random) {
  std::string path = random() % 2 ? "/photos/holiday/2004/" : "/Photos/Holiday/2004/";
  for (std::uint32_t n = random() % 20; n > 0; --n) path += kAlphabet[random() % kLetters];
  return path;
}

TEST(FileListMerge, QuickOrderIsThePathOrder) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 500; ++i) {
      const std::string a = RandomPath(random);
      const std::string b = random() % 4 ? RandomPath(random) : a;
      ASSERT_EQ(LessForFileList(a, b), LessFolded(a, b))
          << "seed " << seed << ": \"" << a << "\" vs \"" << b << '"';
    }
  }
}

TEST(FileListMerge, MatchesThePlainMergeOnRandomLists) {
  const std::int32_t tags[] = {kTagScanned, kTagNew, kTagExcluded};
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    std::mt19937 random(seed);
    std::vector<Tagged> input(random() % 400);
    for (Tagged& t : input) {
      // Repeats make byte-equal runs; the paths above make case-equal ones.
      t.path = !input.empty() && random() % 5 == 0 ? input[random() % input.size()].path
                                                   : RandomPath(random);
      t.tag = tags[random() % 3];
    }
    const std::vector<Tagged> expected = PlainMerge(input);
    for (int threads : {1, 2, 8}) {
      ASSERT_EQ(SortAndMerge(input, threads), expected) << "seed " << seed << ", " << threads;
    }
  }
}

// Every field, so that two entries of one path are told apart.
std::vector<std::string> Entries(const CollectedList& list) {
  std::vector<std::string> out;
  for (const CollectedFile* f : list) {
    out.push_back(f->path + " " + std::to_string(f->tag) + " " +
                  (f->inode_known ? std::to_string(f->inode_hint) : "-") + (f->is_link ? "L" : ""));
  }
  return out;
}

TEST(FileListMerge, TheSortOnThreadsGivesTheOneThreadList) {
  struct Case {
    const char* name;
    std::size_t files;
    bool one_path;  // every path the same text
    bool repeats;   // byte-equal paths whose entries differ
  };
  const Case cases[] = {
      {.name = "distinct paths", .files = 3000, .one_path = false, .repeats = false},
      {.name = "repeated paths", .files = 3000, .one_path = false, .repeats = true},
      {.name = "one path", .files = 500, .one_path = true, .repeats = true},
      {.name = "a few", .files = 3, .one_path = false, .repeats = true},
  };
  const std::int32_t tags[] = {kTagScanned, kTagNew, kTagExcluded};
  for (const Case& c : cases) {
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      std::mt19937 random(seed);
      CollectedFiles files;
      for (std::size_t i = 0; i < c.files; ++i) {
        std::string path = c.one_path ? "/same/" : RandomPath(random);
        if (c.repeats && !files.empty() && random() % 3 == 0) {
          path = files[random() % files.size()].path;
        }
        files.push_back({.path = path,
                         .tag = tags[random() % 3],
                         .inode_hint = random() % 4,
                         .inode_known = random() % 2 == 0,
                         .is_link = random() % 2 == 0});
      }
      const std::vector<std::string> one = Entries(SortCollectedFiles(files));
      for (int threads : {2, 8}) {
        ParallelWork work(threads);
        EXPECT_EQ(Entries(SortCollectedFiles(files, work, 2)), one)
            << c.name << ", seed " << seed << ", " << threads << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace duovex
