// End to end: the extra formats through duovex-cli, for one run (--extra-formats), never by
// default, and off again with --no-extra-formats over a settings file that has them on.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/bitmap.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_tree.h"
#include "tests/cli/json_reader.h"
#include "tests/cli/test_images.h"
#include "tests/image/fixtures/extra_format_fixtures.h"

namespace duovex::test {
namespace {

// getline drops the newline, and a newline at the end of the text adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A substring is enough, so ".png" finds a PNG of whatever name in whatever kind of line.
bool Mentions(const std::vector<std::string>& lines, const std::string& name) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(name) != std::string::npos; });
}

class ExtraFormatsCommandTest : public ::testing::Test {
 protected:
  ExtraFormatsCommandTest() {
    // The BMP's pixels again, losslessly: the same fingerprint as the BMP.
    const Bitmap sunset = BitmapOf(Picture(1, 320, 240));
    tree.folder.Write("pictures/sunset.png", PngOf(sunset));
    tree.folder.Write("pictures/sunset.webp", WebpOf(sunset));
  }

  // Runs in one test share the same home folder, so a settings file written between two calls
  // affects the later one.
  CliResult Scan(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"scan", "--home", tree.home, "--new", tree.pictures};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }

  CliTree tree;
};

TEST_F(ExtraFormatsCommandTest, ScanFindsThemOnlyWhenAsked) {
  // The baseline, taken before the settings file below is written; the last scan must reproduce
  // its output exactly.
  const CliResult standard = Scan();
  ASSERT_EQ(standard.exit_code, 0) << standard.err;
  EXPECT_FALSE(Mentions(Lines(standard.out), ".png"));

  const CliResult extra = Scan({"--extra-formats"});
  ASSERT_EQ(extra.exit_code, 0) << extra.err;
  const std::vector<std::string> lines = Lines(extra.out);
  // The whole line has to match, so the order of the two names is checked as well.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "sunset.png and sunset.webp"), lines.end())
      << extra.out;
  // Same pixels, so the rating decides: the BMP's format factor of 0.1 puts it second, and
  // every other extension counts 1.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "sunset.png and sunset.bmp"), lines.end())
      << extra.out;

  // The settings file's option, switched off for one run and left as it was.
  const std::string settings = "[Duovex]\r\nExtraFormats=1\r\n";
  tree.folder.Write("home/Data/Options.ini", settings);
  const CliResult off = Scan({"--no-extra-formats"});
  ASSERT_EQ(off.exit_code, 0) << off.err;
  // Equal output shows that the flag wins over the file's ExtraFormats=1.
  EXPECT_EQ(off.out, standard.out);
  // Compared byte for byte, line ends included: the flag must not be saved back.
  EXPECT_EQ(ReadFile(tree.home + "/Data/Options.ini"), settings);
}

TEST_F(ExtraFormatsCommandTest, FingerprintReadsThemWithTheFlagOnly) {
  const std::vector<std::string> files = {tree.Path("sunset.bmp"), tree.Path("sunset.png"),
                                          tree.Path("sunset.webp")};
  std::vector<std::string> args = {"fingerprint", "--extra-formats"};
  args.insert(args.end(), files.begin(), files.end());
  const CliResult result = RunCli(args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3u);
  const JsonValue bmp = ParseJson(lines[0]);
  for (const std::string& line : {lines[1], lines[2]}) {
    const JsonValue other = ParseJson(line);
    // The path and the file size differ by nature between the three files, so just the values that
    // come from the pixels are compared.
    for (const char* key : {"Height", "Width", "MeanBlue", "MeanGreen", "MeanRed"}) {
      EXPECT_EQ(other[key].Integer(), bmp[key].Integer()) << key << " of " << line;
    }
    const JsonArray& cells = other["Cells"].Array();
    // Sizes first, and as an assertion, because the loop indexes both arrays with the same i.
    ASSERT_EQ(cells.size(), bmp["Cells"].Array().size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].Integer(), bmp["Cells"].Array()[i].Integer()) << "cell " << i;
    }
  }

  const CliResult without = RunCli({"fingerprint", tree.Path("sunset.png")});
  EXPECT_EQ(without.exit_code, 1);
  // The failure is reported as a JSON line on standard output, not just through the exit code.
  // With no output at all, at(0) throws and the test fails instead of reading past the end.
  EXPECT_EQ(ParseJson(Lines(without.out).at(0))["error"].String(),
            "Not an image file (bmp, gif, jpg, jpeg or ico): " + tree.Path("sunset.png"));
}

}  // namespace
}  // namespace duovex::test
