/*
 * Checks the text that FormatResults and FormatPlan build from data made by hand, without running
 * the program. Most tests start from the same two files and one pair, change one thing and compare
 * the output. Lines and TSV are compared as exact text, while JSON is mostly parsed and checked by
 * key, so its key order is left open. Optional parts, such as tolerances and remote holds, are
 * also checked to be absent when they do not apply.
 */
#include "cli/output_formats.h"
#include "cli/plan_output.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/error.h"
#include "core/tolerance.h"
#include "tests/cli/json_reader.h"

namespace duovex::cli {
namespace {

// The paths hold a tab and a backslash, the characters that would break or blur a TSV row if left
// unescaped. Fingerprints are added in step with the files, so an index in a pair fits both lists.
WorkingSets TwoFilesOnePair() {
  WorkingSets sets;
  for (const char* path : {"/p/a\tb.jpg", "/p/c\\d.bmp"}) {
    sets.files.push_back(WorkingFile{.path = path, .slot = 0});
    auto record = std::make_shared<CompactRecord>();
    record->Width = 40;
    record->Height = 30;
    record->FileSize = -1;
    sets.fingerprints.push_back(record);
  }
  sets.files[0].SetRating(2.5f);
  // 0.1 has no exact binary form, so it shows whether a rating is printed as the short "0.1" and
  // still reads back as the same float.
  sets.files[1].SetRating(0.1f);
  sets.pairs.push_back(PairEntry{.first = 0, .second = 1});
  return sets;
}

TEST(FormatResultsTest, TsvKeepsOneRowPerPairWhateverThePathsHold) {
  WorkingSets sets = TwoFilesOnePair();
  // The result list holds the raw tab, but the TSV is built from the pairs, so the row stays at
  // four fields.
  sets.rows.Add("a\tb.jpg and c\\d.bmp");
  EXPECT_EQ(FormatResults(OutputFormat::kTsv, sets), "/p/a\\tb.jpg\t/p/c\\\\d.bmp\t2.5\t0.1\n");
  EXPECT_EQ(TsvField("x\r\ny"), "x\\r\\ny");
}

TEST(FormatResultsTest, LinesAreTheResultListAndJsonHoldsEveryField) {
  WorkingSets sets = TwoFilesOnePair();
  sets.rows.Add("one");
  sets.rows.Add("two");
  EXPECT_EQ(FormatResults(OutputFormat::kLines, sets), "one\ntwo\n");
  sets.rows.Remove(1);
  const test::JsonValue json = test::ParseJson(FormatResults(OutputFormat::kJson, sets));
  EXPECT_EQ(json["files"].Integer(), 2);
  const test::JsonValue& first = json["pairs"].Array().at(0)["first"];
  EXPECT_EQ(first["path"].String(), "/p/a\tb.jpg");
  EXPECT_EQ(first["width"].Integer(), 40);
  EXPECT_EQ(first["height"].Integer(), 30);
  EXPECT_EQ(first["size"].Integer(), -1);
  EXPECT_EQ(first["rating"].Float(), 2.5f);
  EXPECT_EQ(json["pairs"].Array().at(0)["second"]["rating"].Float(), 0.1f);
  // Empty sets still give a complete JSON object with an empty pairs array.
  EXPECT_EQ(FormatResults(OutputFormat::kJson, WorkingSets{}), "{\"files\":0,\"pairs\":[]}\n");
}

// Without tolerant matching the JSON stays as it was; with it every pair names what it needed,
// an empty list for a plain match.
TEST(FormatResultsTest, JsonNamesTheTolerancesOnlyWithTolerantMatching) {
  WorkingSets sets = TwoFilesOnePair();
  // Two tolerances are joined as bits. The names come out as border, then mirror, whatever order
  // they are joined in here.
  sets.pairs.push_back(
      PairEntry{.first = 1, .second = 0, .tolerance = kToleranceMirror | kToleranceBorder});
  const std::string plain = FormatResults(OutputFormat::kJson, sets);
  EXPECT_EQ(plain.find("tolerance"), std::string::npos);
  const test::JsonValue json = test::ParseJson(FormatResults(OutputFormat::kJson, sets, true));
  EXPECT_TRUE(json["pairs"].Array().at(0)["tolerance"].Array().empty());
  const auto& named = json["pairs"].Array().at(1)["tolerance"].Array();
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].String(), "border");
  EXPECT_EQ(named[1].String(), "mirror");
  // TSV has no column for tolerances, so the flag must not change it.
  EXPECT_EQ(FormatResults(OutputFormat::kTsv, sets, true), FormatResults(OutputFormat::kTsv, sets));
}

TEST(FormatResultsTest, RefusesPairsOutsideTheFileList) {
  // With two files the valid indexes are 0 and 1. The cases are one past the end and one below
  // zero, each on a fresh set so that only one pair is bad.
  for (const PairEntry bad :
       {PairEntry{.first = 0, .second = 2}, PairEntry{.first = -1, .second = 1}}) {
    WorkingSets sets = TwoFilesOnePair();
    sets.pairs.push_back(bad);
    EXPECT_THROW(FormatResults(OutputFormat::kTsv, sets), Error);
  }
}

// The dry run's plan says what the remote rule keeps only when it kept something, in each format;
// a plan without it prints as before.
TEST(FormatPlan, WhatTheRemoteRuleKeepsIsShownOnlyWhenThereIsSome) {
  RemovalPlan plain;
  plain.entries.push_back(
      {.file = 1, .kept = 0, .path = "/p/b.jpg", .kept_path = "/p/a.jpg", .reason = "kept: x"});
  plain.destination = "erased";
  // Copied before the holds are added, so the two plans differ in nothing else.
  RemovalPlan held = plain;
  held.remote_holds.Hold(RemoteHold::kOnlyRemoteKeeper, 2, "/p/c.jpg", "nas:/q/c.jpg");
  held.remote_holds.Hold(RemoteHold::kBothRemote, 3, "nas:/q/d.jpg", "nas:/q/e.jpg");
  struct Case {
    OutputFormat format;
    const char* plain_end;  // how the plain plan ends
    const char* added;      // what follows it in the held plan
  };
  const Case cases[] = {
      {.format = OutputFormat::kLines,
       .plain_end = "1 file, 0 bytes, erased\n",
       .added = "1 file kept: its only better copy is on another machine; 1 pair of two remote "
                "files kept\n/p/c.jpg kept: its only better copy is nas:/q/c.jpg\n"},
      {.format = OutputFormat::kTsv,
       .plain_end = "total\t1\t0\terased\n",
       .added = "keep\t/p/c.jpg\tnas:/q/c.jpg\tonly better copy on another machine\n"
                "remote_pairs_kept\t1\n"},
  };
  for (const Case& c : cases) {
    const std::string before = FormatPlan(c.format, plain);
    EXPECT_TRUE(before.ends_with(c.plain_end)) << before;
    // The held plan must be the plain text with the remote part added at the end, so everything
    // before it stays unchanged.
    EXPECT_EQ(FormatPlan(c.format, held), before + c.added);
  }
  EXPECT_EQ(FormatPlan(OutputFormat::kJson, plain).find("remote"), std::string::npos);
  const test::JsonValue json = test::ParseJson(FormatPlan(OutputFormat::kJson, held));
  ASSERT_EQ(json["remote_kept"].Array().size(), 1u);
  EXPECT_EQ(json["remote_kept"].Array()[0]["path"].String(), "/p/c.jpg");
  EXPECT_EQ(json["remote_kept"].Array()[0]["better_copy"].String(), "nas:/q/c.jpg");
  EXPECT_EQ(json["remote_pairs_kept"].Integer(), 1);
  // Neither hold added above counts towards this number, so the key is present with zero.
  EXPECT_EQ(json["remote_files_kept"].Integer(), 0);
}

}  // namespace
}  // namespace duovex::cli
