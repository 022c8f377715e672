// duovex-cli scan --auto-delete with keeper rules: the dry run's plan names the file each rule
// removes, the real run removes exactly that plan, and a mistyped rule or folder stops the run
// before anything is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/test_images.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

// A picture whose left half is taken from `left`: chained pictures share halves.
RgbImage Halves(const RgbImage& left, const RgbImage& right) {
  // Starting from right gives the size and the right half. One offset serves both pictures, so
  // left needs the same width and at least the same height. At width 320, columns 0 to 159 come
  // from left.
  RgbImage out = right;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width / 2; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * out.width + x) * 3;
      std::copy_n(left.rgb.begin() + static_cast<std::ptrdiff_t>(at), 3,
                  out.rgb.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return out;
}

// One "remove" row of the TSV plan: the file to go, the file kept in its place and the reason.
struct PlanRow {
  std::string path;
  std::string kept;
  std::string rule;
};

// Keeps only rows that have five fields and start with "remove", so a total row with its four
// fields is dropped. Fields stay as printed; escapes are not undone, so the comparisons rely on
// paths without tabs, line breaks or backslashes.
std::vector<PlanRow> ParsePlan(const std::string& tsv) {
  std::vector<PlanRow> rows;
  std::istringstream lines(tsv);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      // Without a further tab, the count is npos minus start, which substr cuts down to the rest
      // of the line. The last field is thus stored before the loop ends.
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() == 5 && fields[0] == "remove") {
      rows.push_back({.path = fields[1], .kept = fields[2], .rule = fields[3]});
    }
  }
  return rows;
}

// Lists regular files only, at any depth, so an emptied folder makes no difference. The paths
// begin with the folder as given, which lets them match the strings built by KeeperTree::Path, and
// the set makes snapshots comparable whatever order the disk lists them in.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(entry.path().string());
  }
  return files;
}

// A tree with one pair for each rule: across a preferred and a plain folder, an original and
// its larger JPEG export, two JPEG qualities of the same pixels, and a chain a-b-c whose middle
// file is protected.
class KeeperTree {
 public:
  KeeperTree() {
    home = folder.MakeFolder("home");
    pictures = folder.MakeFolder("pictures");
    while (pictures.size() > 1 && pictures.back() == '/') pictures.pop_back();
    folder.MakeFolder("pictures/preferred");
    folder.MakeFolder("pictures/plain");
    folder.MakeFolder("pictures/photos");
    folder.MakeFolder("pictures/chain");
    folder.MakeFolder("pictures/protected");
    const RgbImage river = Picture(11, 320, 240);
    // The preferred copy gets the lower quality on purpose: a rule that looks at size would keep
    // the other one, so the result shows which rule decided.
    WriteJpeg(Path("preferred/river.jpg"), river, 85);
    WriteJpeg(Path("plain/river.jpg"), river, 98);  // the larger file, outside the preferred
    // The original in a lossless or modern format; HEIC when libheif can encode it here.
    const RgbImage harbour = Picture(12, 320, 240);
    // An empty result means HEIC could not be encoded, and PNG takes its place. The file name, the
    // bytes and original_format must all follow the same choice, since the test builds the
    // expected rule text from original_format.
    const std::string heic = HeifOf(BitmapOf(harbour), false);
    original_format = heic.empty() ? "PNG" : "HEIC";
    const std::string name = heic.empty() ? "photos/harbour.png" : "photos/harbour.heic";
    original = Path(name);
    folder.Write("pictures/" + name, heic.empty() ? PngOf(BitmapOf(harbour)) : heic);
    WriteJpeg(Path("photos/harbour.jpg"), Picture(12, 640, 480), 95);  // more pixels, larger
    const RgbImage meadow = Picture(13, 320, 240);
    WriteJpeg(Path("photos/meadow_q95.jpg"), meadow, 95);
    WriteJpeg(Path("photos/meadow_q70.jpg"), meadow, 70);
    const RgbImage first = Picture(14, 320, 240);
    const RgbImage last = Picture(15, 320, 240);
    WriteJpeg(Path("chain/a.jpg"), first, 90);
    // The middle picture shares its left half with a.jpg and its right half with c.jpg, so it can
    // pair with either end while the ends have no half in common.
    WriteJpeg(Path("protected/b.jpg"), Halves(first, last), 90);
    WriteJpeg(Path("chain/c.jpg"), last, 90);
  }

  std::string Path(const std::string& name) const { return pictures + "/" + name; }

  std::vector<std::string> Args(const std::vector<std::string>& extra) const {
    std::vector<std::string> args = {"scan", "--home", home, "--new", pictures, "--extra-formats",
                                     "--protect", Path("protected"), "--auto-delete", "--quiet",
                                     "--format", "tsv",
                                     // wide enough for the chain's links, not for its ends
                                     "--difference", "140"};
    // The extra arguments come last, so a caller can give an option again. The JSON test relies on
    // this: its --format json follows the tsv above and has to win.
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  TempFolder folder;
  std::string home;
  std::string pictures;
  std::string original;
  std::string original_format;
};

TEST(KeeperRulesCommand, DryRunNamesEachRuleAndTheRealRunRemovesExactlyThePlan) {
  const KeeperTree tree;
  const std::vector<std::string> rules = {"--prefer", tree.Path("preferred")};
  // Snapshot taken before the first run; both the dry run and the real run are measured against
  // it.
  const std::set<std::string> before = FilesBelow(tree.pictures);

  std::vector<std::string> dry_args = tree.Args(rules);
  // The dry and the real run share their arguments up to this last one, --dry-run here and --yes
  // later, so the plan and the removal come from the same rules.
  dry_args.emplace_back("--dry-run");
  const CliResult dry = RunCli(dry_args);
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(FilesBelow(tree.pictures), before) << "a dry run touches nothing";
  const std::vector<PlanRow> plan = ParsePlan(dry.out);

  struct Expected {
    std::string removed;
    std::string kept;
    std::string rule;
  };
  const Expected expected[] = {
      {.removed = tree.Path("plain/river.jpg"),
       .kept = tree.Path("preferred/river.jpg"),
       .rule = "kept: preferred folder 1 of 1"},
      {.removed = tree.Path("photos/harbour.jpg"),
       .kept = tree.original,
       .rule = "kept: original format (" + tree.original_format + " over JPEG)"},
      {.removed = tree.Path("photos/meadow_q70.jpg"),
       .kept = tree.Path("photos/meadow_q95.jpg"),
       .rule = "kept: higher JPEG quality (95 over 70)"},
  };
  // Rows are looked up by the removed path, so the test does not depend on the order of the plan.
  for (const Expected& e : expected) {
    const auto row = std::find_if(plan.begin(), plan.end(),
                                  [&](const PlanRow& r) { return r.path == e.removed; });
    // Must be an ASSERT: row is dereferenced next, and the end iterator points at nothing.
    ASSERT_NE(row, plan.end()) << e.removed << " missing from the plan:\n" << dry.out;
    EXPECT_EQ(row->kept, e.kept);
    EXPECT_EQ(row->rule, e.rule);
  }
  // The chain: one end goes beside the protected middle file, the other stays.
  std::vector<PlanRow> chain;
  for (const PlanRow& row : plan) {
    if (row.path.find("/chain/") != std::string::npos) chain.push_back(row);
  }
  // Either a.jpg or c.jpg may be the one removed, so only the count and the kept file are checked.
  ASSERT_EQ(chain.size(), 1u) << dry.out;
  EXPECT_EQ(chain.front().kept, tree.Path("protected/b.jpg"));
  EXPECT_EQ(chain.front().rule, "kept: protected folder");
  // Three expected rows and one from the chain make four; a larger plan would mean an unexpected
  // removal.
  EXPECT_EQ(plan.size(), 4u) << dry.out;

  std::vector<std::string> real_args = tree.Args(rules);
  real_args.emplace_back("--yes");
  const CliResult real = RunCli(real_args);
  ASSERT_EQ(real.exit_code, 0) << real.err;
  // What should remain is the first snapshot minus the planned paths. Comparing whole sets catches
  // a file removed outside the plan as well as a planned one left behind.
  std::set<std::string> expected_after = before;
  for (const PlanRow& row : plan) expected_after.erase(row.path);
  EXPECT_EQ(FilesBelow(tree.pictures), expected_after);
  // The journal says why each file went.
  const std::string journal = ReadFile(tree.home + "/Data/Removals.journal");
  for (const PlanRow& row : plan) {
    // The tabs around the rule make sure that the whole field matches, not just the start of a
    // longer reason.
    EXPECT_NE(journal.find(row.path + "\t" + row.rule + "\t"), std::string::npos) << row.path;
  }
}

TEST(KeeperRulesCommand, RulesFileOrderDecidesAndJsonNamesTheRule) {
  const KeeperTree tree;
  // The file holds a comment line and a single rule. No --prefer is given in this run, so the
  // folder named preferred has no special standing.
  tree.folder.Write("rules.txt", "# bytes first\nlarger-file\n");
  const CliResult dry = RunCli(tree.Args(
      {"--keep-rules", tree.folder.path() + "/rules.txt", "--dry-run", "--format", "json"}));
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  // Without preferred folders first, the larger copy outside them is kept.
  EXPECT_NE(dry.out.find("\"path\":\"" + tree.Path("preferred/river.jpg") + "\""),
            std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("\"keeper_rule\":\"kept: larger file"), std::string::npos) << dry.out;

  // This run has no --auto-delete and no plan: an ordinary JSON listing must name the keeper rule
  // too.
  const CliResult listed = RunCli({"scan", "--home", tree.home, "--new", tree.pictures, "--quiet",
                                   "--format", "json", "--prefer", tree.Path("preferred")});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find("\"keeper_rule\":\"kept: preferred folder 1 of 1\""), std::string::npos)
      << listed.out;
}

TEST(KeeperRulesCommand, BadRulesOrFoldersStopBeforeAnythingIsRemoved) {
  const KeeperTree tree;
  // The first line is a rule the message need not mention; the error has to name the unknown one
  // on the second line.
  tree.folder.Write("bad_rules.txt", "more-pixels\nbiggest-first\n");
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::string named;  // what the message must name
  };
  const Case cases[] = {
      {.name = "unknown rule",
       .extra = {"--keep-rules", tree.folder.path() + "/bad_rules.txt"},
       .named = "biggest-first"},
      {.name = "missing preferred folder",
       .extra = {"--prefer", tree.Path("nowhere")},
       .named = tree.Path("nowhere")},
      {.name = "missing rules file",
       .extra = {"--keep-rules", tree.folder.path() + "/absent.txt"},
       .named = tree.folder.path() + "/absent.txt"},
  };
  const std::set<std::string> before = FilesBelow(tree.pictures);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = tree.Args(c.extra);
    // With --yes the run would be free to delete, so only the bad argument can be what stops it.
    args.emplace_back("--yes");
    const CliResult result = RunCli(args);
    // Bad arguments give exit code 2, and the message must name the rule, folder or file at fault.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_EQ(FilesBelow(tree.pictures), before);
  }
}

TEST(KeeperRulesCommand, AcrossFoldersLeavesOutPairsWithinOneFolder) {
  const KeeperTree tree;
  // Args is not used here, because it would add --auto-delete and the output would be a plan
  // instead of a list of pairs.
  const CliResult result =
      RunCli({"scan", "--home", tree.home, "--new", tree.pictures, "--extra-formats", "--quiet",
              "--format", "tsv", "--across-folders"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The river copies lie in two folders, so their pair stays. Both meadow files and both harbour
  // files lie in photos, so neither name may appear at all.
  EXPECT_NE(result.out.find(tree.Path("plain/river.jpg")), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("meadow"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("harbour"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace duovex::test
