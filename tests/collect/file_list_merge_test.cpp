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

std::vector<Tagged> SortAndMerge(const std::vector<Tagged>& input) {
  CollectedFiles files;
  for (const Tagged& t : input) files.push_back({.path = t.path, .tag = t.tag});
  CollectedList list = SortCollectedFiles(files);
  MergeCollectedFiles(list);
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

TEST(FileListMerge, MatchesThePlainMergeOnRandomLists) {
  const std::int32_t tags[] = {kTagScanned, kTagNew, kTagExcluded};
  // Few letters in both cases, so case-equal and byte-equal paths collide often.
  const std::string letters = "aAbB/";
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    std::vector<Tagged> input(random() % 60);
    for (Tagged& t : input) {
      t.path = "/";
      for (std::uint32_t n = 1 + random() % 4; n > 0; --n) t.path += letters[random() % letters.size()];
      t.tag = tags[random() % 3];
    }
    ASSERT_EQ(SortAndMerge(input), PlainMerge(input)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace duovex
