/*
 * Runs the building of the working file list over a tree of five empty files. It checks the tags
 * and order that come from the scanned, new and excluded folder lists, what the run reports
 * through label, log and gauge, and how it ends on a stop request. Tests fill the fixture's lists,
 * call Run and compare the entries relative to the tree.
 */
#include "collect/file_list_builder.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "tests/collect/collect_fixture.h"

namespace duovex {
namespace {

using test::Tagged;

// A folder entry relative to the tree, with its check mark.
struct Entry {
  std::string path;
  // A checked entry takes in the whole subtree, an unchecked one just the files directly in the
  // folder.
  bool checked = false;
};

struct FileListBuilderTest : test::FileListFixture {
  FileListBuilderTest() {
    // B.bmp comes after a.jpg in the folded order, while plain byte order would put it first.
    for (const char* name : {"photos/a.jpg", "photos/B.bmp", "photos/sub/c.gif",
                             "photos/sub/deep/d.JPEG", "other/e.ico"}) {
      File(name);
    }
  }
  void Fill(FolderList& list, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) list.Add(At(e.path), e.checked);
  }
};

TEST_F(FileListBuilderTest, TagsFromTheThreeLists) {
  struct Case {
    const char* name;
    std::vector<Entry> scanned = {}, fresh = {}, excluded = {};
    std::vector<Tagged> expected;
  };
  // Tag 1 means scanned, 10 new. In the second case photos/a.jpg is found through both lists and
  // ends as 10, while photos/sub/c.gif is out of reach of the unchecked new entry and keeps 1.
  const Case cases[] = {
      {.name = "new folder with subfolders, case-folded order",
       .fresh = {{"photos", true}},
       .expected = {{"photos/a.jpg", 10},
                    {"photos/B.bmp", 10},
                    {"photos/sub/c.gif", 10},
                    {"photos/sub/deep/d.JPEG", 10}}},
      {.name = "a file under a scanned and a new folder is one new entry",
       .scanned = {{"photos", true}},
       .fresh = {{"photos", false}},
       .expected = {{"photos/a.jpg", 10},
                    {"photos/B.bmp", 10},
                    {"photos/sub/c.gif", 1},
                    {"photos/sub/deep/d.JPEG", 1}}},
      {.name = "checked exclusion removes the whole subtree",
       .fresh = {{"photos", true}, {"other", false}},
       .excluded = {{"photos/sub", true}},
       .expected = {{"other/e.ico", 10}, {"photos/a.jpg", 10}, {"photos/B.bmp", 10}}},
      {.name = "unchecked exclusion removes only the folder's own files",
       .fresh = {{"photos", true}},
       .excluded = {{"photos/sub", false}},
       .expected = {{"photos/a.jpg", 10}, {"photos/B.bmp", 10}, {"photos/sub/deep/d.JPEG", 10}}},
      {.name = "files only under an excluded folder never appear",
       .scanned = {{"photos", true}},
       .fresh = {{"other", false}},
       .excluded = {{"photos", true}},
       .expected = {{"other/e.ico", 10}}},
      {.name = "same folder twice and through its parent",
       .scanned = {{"photos/sub", false}},
       .fresh = {{"", true}, {"photos", true}, {"photos/sub", true}},
       .expected = {{"other/e.ico", 10},
                    {"photos/a.jpg", 10},
                    {"photos/B.bmp", 10},
                    {"photos/sub/c.gif", 10},
                    {"photos/sub/deep/d.JPEG", 10}}},
  };
  for (const Case& c : cases) {
    // All cases run in one fixture object, so entries of the case before would leak into the next.
    scanned.Clear(), fresh.Clear(), excluded.Clear(), sets.Clear();
    Fill(scanned, c.scanned), Fill(fresh, c.fresh), Fill(excluded, c.excluded);
    EXPECT_EQ(Run(), c.expected) << c.name;
  }
}

TEST_F(FileListBuilderTest, EmptyNewListScansNothing) {
  Fill(scanned, {{"photos", true}});
  Fill(excluded, {{"other", true}});
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(observer.gauges[Phase::kFileList].maximum, 100);
  EXPECT_EQ(observer.gauges[Phase::kFileList].progress, 100);
  EXPECT_EQ(status.log_text(), "T: Making FileList Started\r\nT: Making FileList Completed\r\n");
  // With no new folder the phase goes straight to its end without pumping messages once.
  EXPECT_EQ(observer.process_messages_calls, 0);
}

TEST_F(FileListBuilderTest, ReportsThroughLabelHookLogAndGauge) {
  // The folder "missing" does not exist; it still counts as one of the four entries and does not
  // stop the run.
  Fill(scanned, {{"photos", true}, {"missing", false}});
  Fill(fresh, {{"other", false}});
  Fill(excluded, {{"photos/sub", true}});
  int progress_at_last_pump = -1;
  observer.on_process_messages = [&] { progress_at_last_pump = status.Progress(); };

  Run();

  EXPECT_EQ(observer.operation, "Making File List...");
  EXPECT_EQ(observer.caption, "Making File List - Duovex");
  EXPECT_EQ(status.log_text(), "T: Making FileList Started\r\nT: Making FileList Completed\r\n");
  // Four entries: maximum 8; the last pump follows the last entry's step, at half the maximum.
  EXPECT_EQ(observer.gauges[Phase::kFileList].maximum, 8);
  EXPECT_EQ(observer.gauges[Phase::kFileList].progress, 8);
  EXPECT_EQ(progress_at_last_pump, 4);
}

TEST_F(FileListBuilderTest, EmptyAndRelativeEntriesStillStepTheGauge) {
  // Added without At, so these two stay as written; neither yields a file, though photos exists
  // inside the tree.
  fresh.Add("");
  fresh.Add("photos");
  Fill(fresh, {{"other", false}});
  int steps_seen = 0;
  observer.on_process_messages = [&] { steps_seen = status.Progress(); };
  EXPECT_EQ(Run(), (std::vector<Tagged>{{"other/e.ico", 10}}));
  EXPECT_EQ(steps_seen, 3);
}

TEST_F(FileListBuilderTest, StopRequestEndsThePhase) {
  Fill(fresh, {{"photos", true}, {"other", true}});
  // The request comes from inside the phase, during the message pump; the Completed line missing
  // from the log shows that the phase was left early.
  observer.on_process_messages = [&] { status.RequestCancel(); };
  EXPECT_THROW(Run(), Cancelled);
  EXPECT_EQ(status.log_text(), "T: Making FileList Started\r\n");
}

}  // namespace
}  // namespace duovex
