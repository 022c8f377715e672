// End to end: duovex-cli scan and load on the generated tree.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_tree.h"
#include "tests/cli/json_reader.h"

namespace duovex::test {
namespace {

namespace fs = std::filesystem;

// Replaces the content under the same path. Binary mode and the string's own length let zero bytes
// through unchanged. The write also sets a new modification time, so a test that depends on the
// time must set it afterwards.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// getline drops the line ends and adds no empty line after a final one: "a\nb\n" gives two lines
// and an empty text gives none, which lets size() count the lines of a message.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at tabs and keeps empty fields, so n tabs give n + 1 fields: "a\t\tb" gives "a", "" and
// "b". The escapes written by the TSV format are left as they are.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The pairs of the tree, better file first: a BMP rates a tenth of a JPEG of the same size but
// is 18 times bigger; equal ratings keep the order of the candidate search.
const std::vector<std::string> kExpectedLines = {
    "logo.ico and logo.gif",
    "sunset.bmp and sunset_half.jpg",
    "sunset.bmp and sunset copy.jpg",
    "sunset.bmp and sunset.jpg",
    "sunset.bmp and sunset_q60.jpg",
    "sunset.jpg and sunset_half.jpg",
    "sunset.jpg and sunset copy.jpg",
    "sunset.jpg and sunset_q60.jpg",
    "sunset_q60.jpg and sunset_half.jpg",
    "sunset copy.jpg and sunset_q60.jpg",
    "sunset copy.jpg and sunset_half.jpg",
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own tree and
// home folder, and no database carries over from one test to the next.
class ScanCommandTest : public ::testing::Test {
 protected:
  // The extra arguments go after the usual ones, so a --new among them stands beside the one for
  // tree.pictures instead of replacing it.
  CliResult Scan(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"scan", "--home", tree.home, "--new", tree.pictures};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }

  CliTree tree;
};

TEST_F(ScanCommandTest, ListsEveryPairBetterFileFirst) {
  const CliResult result = Scan();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Compares whole vectors, so the order of the pairs counts as much as the pairs.
  EXPECT_EQ(Lines(result.out), kExpectedLines);
  for (const char* name : {"DBase.nmb", "DBase.lst", "DBase.idb", "DBase.stamps"}) {
    EXPECT_TRUE(fs::is_regular_file(tree.home + "/Data/" + name)) << name;
  }
}

TEST_F(ScanCommandTest, ProgressGoesToATerminalUnlessQuiet) {
  const std::vector<std::string> args = {"scan", "--home", tree.home, "--new", tree.pictures};
  // The empty interrupt_when means that nothing asks for Ctrl-C and the run goes to its end.
  const CliResult shown = RunCli(CliRun{.args = args,
                                        .stderr_on_terminal = true,
                                        .interrupt_when = {},
                                        .permission_checks_apply = false});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_NE(shown.err.find("Fingerprinting: "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("Comparing: 100%"), std::string::npos) << shown.err;
  // The line is erased at the end, so the terminal is left clean.
  EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K");
  EXPECT_EQ(Lines(shown.out), kExpectedLines);

  std::vector<std::string> quiet_args = args;
  quiet_args.push_back("--quiet");
  // Standard error is a terminal here too, so the silence comes from --quiet and not from the lack
  // of a terminal.
  const CliResult quiet = RunCli(CliRun{.args = quiet_args,
                                        .stderr_on_terminal = true,
                                        .interrupt_when = {},
                                        .permission_checks_apply = false});
  EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, shown.out);
}

TEST_F(ScanCommandTest, SecondRunOnTheDatabaseGivesTheSameOutput) {
  // Both modes use one home, so the first scan with --cut-fields meets the database left by the
  // other mode. Outputs are compared within a mode, not between the two.
  for (const char* cut : {"--no-cut-fields", "--cut-fields"}) {
    const CliResult first = Scan({cut});
    const CliResult second = Scan({cut});
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.out, first.out) << cut;
    // Without this, two equally empty outputs would pass.
    EXPECT_FALSE(first.out.empty());
  }
}

// Gives every picture of the tree a modification time a day back, the next one `seconds`
// later, as pictures stored long ago and edited since.
void DateBack(const std::string& folder, int seconds = 0) {
  // The clock is read once, so the entries of one call share the same time. A day back leaves room
  // to move a file's time forward and still stay in the past.
  const auto when =
      fs::file_time_type::clock::now() - std::chrono::hours(24) + std::chrono::seconds(seconds);
  // directory_iterator does not descend: the entry small is dated itself, but the files in it keep
  // their times.
  for (const auto& entry : fs::directory_iterator(folder)) fs::last_write_time(entry.path(), when);
}

TEST(ScanRewriteTest, APictureRewrittenInPlaceWithItsSizeLosesItsPairsInEitherMode) {
  for (const char* cut : {"--no-cut-fields", "--cut-fields"}) {
    // A new tree for each mode, since the loop body changes a picture and its stored fingerprint.
    CliTree tree;
    DateBack(tree.pictures);
    const std::vector<std::string> args = {"scan",  "--home",      tree.home,
                                           "--new", tree.pictures, cut};
    const CliResult before = RunCli(args);
    ASSERT_EQ(before.exit_code, 0) << before.err;
    // Makes sure that the picture has pairs to lose; otherwise the check after the rewrite would
    // prove nothing.
    ASSERT_NE(before.out.find("sunset.bmp"), std::string::npos) << cut;

    // Inverting the colours keeps every byte count: only the time tells the file changed.
    const std::string bmp = tree.Path("sunset.bmp");
    std::string bytes = ReadFile(bmp);
    // Starts after the 14 byte file header and the 40 byte info header, so the file stays a
    // readable BMP of the same dimensions. Each colour byte b becomes 255 - b, for example 20
    // becomes 235.
    for (std::size_t i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
    // Read before the rewrite, which would replace it with the current time. Adding 60 seconds to
    // the old value then gives a time that surely differs from the first one, however fast the
    // test runs.
    const auto when = fs::last_write_time(bmp);
    WriteFile(bmp, bytes);
    fs::last_write_time(bmp, when + std::chrono::seconds(60));

    const CliResult after = RunCli(args);
    ASSERT_EQ(after.exit_code, 0) << after.err;
    // A stored fingerprint of the old content would still match the JPEG copies and list the pairs
    // again, so their absence shows that the picture was decoded anew.
    EXPECT_EQ(after.out.find("sunset.bmp"), std::string::npos) << cut << "\n" << after.out;
    // The other copies must still pair up, which rules out a run that simply found nothing.
    EXPECT_NE(after.out.find("sunset.jpg"), std::string::npos) << cut;
  }
}

// Reads the bytes without any conversion, so files can be compared exactly. A path that cannot be
// opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The pairs, the results file and the three database files do not depend on how many threads
// decode; a file that fails is dropped in its place whatever the count.
TEST_F(ScanCommandTest, EveryThreadCountGivesTheSameFiles) {
  // FF D8 is the marker that starts a JPEG, so the file looks like one by its first bytes and
  // fails only when it is decoded. The space after \xD8 also ends the hex escape.
  WriteFile(tree.Path("broken.jpg"), "\xFF\xD8 not a picture");
  // Called after broken.jpg is written, so that file is dated back together with the others.
  DateBack(tree.pictures);
  for (const char* cut : {"--no-cut-fields", "--cut-fields"}) {
    std::vector<std::string> reference;
    for (const char* threads : {"1", "2", "8"}) {
      SCOPED_TRACE(std::string(cut) + " --threads " + threads);
      // One home for each mode and thread count, such as home--cut-fields8. Each run starts
      // without a database and has to decode the pictures itself; in a shared home a later run
      // could take fingerprints stored by an earlier one.
      const std::string home = tree.folder.MakeFolder(std::string("home") + cut + threads);
      const CliResult result = RunCli({"scan", "--home", home, "--new", tree.pictures, cut,
                                       "--threads", threads, "--save", home + "/r.RSL"});
      ASSERT_EQ(result.exit_code, 0) << result.err;
      // The order is fixed: standard output, the results file, then the database files. The
      // vectors of two runs are compared element by element.
      std::vector<std::string> files = {result.out, ReadBytes(home + "/r.RSL")};
      for (const char* name : {"DBase.nmb", "DBase.lst", "DBase.idb"}) {
        files.push_back(ReadBytes(home + "/Data/" + name));
      }
      for (const std::string& bytes : files) {
        // The failed file must leave no trace in any of these outputs, not even its name.
        EXPECT_EQ(bytes.find("broken.jpg"), std::string::npos);
      }
      // The run with one thread comes first and becomes the reference for its mode. The vector is
      // declared inside the mode loop, so the two modes are not compared with each other.
      if (reference.empty()) {
        reference = files;
        EXPECT_FALSE(result.out.empty());
      } else {
        EXPECT_EQ(files, reference);
      }
    }
  }
}

TEST_F(ScanCommandTest, TsvAndJsonDescribeTheSamePairs) {
  const CliResult tsv = Scan({"--format", "tsv"});
  const CliResult json = Scan({"--format", "json"});
  ASSERT_EQ(tsv.exit_code, 0) << tsv.err;
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const std::vector<std::string> rows = Lines(tsv.out);
  const JsonValue document = ParseJson(json.out);
  EXPECT_EQ(document["files"].Integer(), 9);
  const JsonArray& pairs = document["pairs"].Array();
  // These two checks end the test on a mismatch, so the index k below stays within all three
  // lists.
  ASSERT_EQ(rows.size(), kExpectedLines.size());
  ASSERT_EQ(pairs.size(), kExpectedLines.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::vector<std::string> fields = Fields(rows[k]);
    ASSERT_EQ(fields.size(), 4u) << rows[k];
    const JsonValue& first = pairs[k]["first"];
    const JsonValue& second = pairs[k]["second"];
    EXPECT_EQ(fields[0], first["path"].String());
    EXPECT_EQ(fields[1], second["path"].String());
    // Rebuilds the text of the lines format from the two paths, which ties TSV and JSON to the
    // same expected order.
    EXPECT_EQ(
        fs::path(fields[0]).filename().string() + " and " + fs::path(fields[1]).filename().string(),
        kExpectedLines[k]);
    // Compares the digits as written, so the two formats must print a rating in the same way and
    // not just with nearly the same value.
    EXPECT_EQ(fields[2], first["rating"].NumberText());
    EXPECT_EQ(fields[3], second["rating"].NumberText());
    EXPECT_GE(first["rating"].Float(), second["rating"].Float()) << rows[k];
  }
  // sunset.bmp: 320 x 240, 54 header bytes and 230400 pixel bytes; its rating is 0.1 x 76800
  // x 230454 with a float rounding after each step.
  const JsonValue& bmp = pairs[1]["first"];
  EXPECT_EQ(bmp["path"].String(), tree.Path("sunset.bmp"));
  EXPECT_EQ(bmp["width"].Integer(), 320);
  EXPECT_EQ(bmp["height"].Integer(), 240);
  EXPECT_EQ(bmp["size"].Integer(), 230454);
  // 0.1 x 76800 is 7680, and 7680 x 230454 is 1769886720. Floats of this size are 128 apart and
  // the product is a multiple of 128, so the literal is exact and can be compared with ==.
  EXPECT_EQ(bmp["rating"].Float(), 1769886720.0f);
}

TEST_F(ScanCommandTest, SavedResultsLoadToTheSameLines) {
  // Saving replaces the extension .txt with .RSL, and loading does the same, so the name given to
  // --save can be given to load unchanged.
  const CliResult scan = Scan({"--save", tree.folder.path() + "results.txt"});
  ASSERT_EQ(scan.exit_code, 0) << scan.err;
  EXPECT_TRUE(fs::is_regular_file(tree.folder.path() + "results.RSL"));
  EXPECT_FALSE(fs::exists(tree.folder.path() + "results.txt"));

  const CliResult load = RunCli({"load", tree.folder.path() + "results.txt", "--home", tree.home});
  EXPECT_EQ(load.exit_code, 0) << load.err;
  EXPECT_EQ(load.out, scan.out);

  const CliResult json =
      RunCli({"load", tree.folder.path() + "results.RSL", "--home", tree.home, "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // Nine is the number of files scanned, so the results file keeps those without a pair as well:
  // forest.jpg and sea.jpg are in no expected line.
  EXPECT_EQ(ParseJson(json.out)["files"].Integer(), 9);
}

TEST_F(ScanCommandTest, LoadReportsAMissingOrDamagedFile) {
  const CliResult missing = RunCli({"load", tree.folder.path() + "none.RSL", "--home", tree.home});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "duovex-cli: The results file " + tree.folder.path() + "none.RSL does not exist.\n");

  // The last line ends in a letter after two numbers, and the text stops there without a line end.
  tree.folder.Write("damaged.RSL", "2 1\r\n/a.jpg\r\n/b.jpg\r\n1 2 x");
  const CliResult damaged =
      RunCli({"load", tree.folder.path() + "damaged.RSL", "--home", tree.home});
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_EQ(damaged.out, "");
  // Checks only that there is a single line, so the wording of the message is free to change.
  EXPECT_EQ(Lines(damaged.err).size(), 1u) << damaged.err;
}

TEST_F(ScanCommandTest, FolderOptionsChooseTheFiles) {
  // Without subfolders the half-size copy is not collected; excluding small/ does the same.
  const std::vector<std::string> without_half = {
      "logo.ico and logo.gif",
      "sunset.jpg and sunset copy.jpg",
      "sunset.bmp and sunset.jpg",
      "sunset.jpg and sunset_q60.jpg",
      "sunset copy.jpg and sunset_q60.jpg",
      "sunset.bmp and sunset_q60.jpg",
      "sunset.bmp and sunset copy.jpg",
  };
  const CliResult flat = Scan({"--no-subfolders"});
  EXPECT_EQ(flat.exit_code, 0) << flat.err;
  EXPECT_EQ(Lines(flat.out), without_half);
  const CliResult excluded = Scan({"--exclude", tree.pictures + "/small"});
  EXPECT_EQ(excluded.exit_code, 0) << excluded.err;
  EXPECT_EQ(Lines(excluded.out), without_half);

  // This --new comes on top of the valid one: a single bad folder is enough to fail the command.
  const CliResult missing = Scan({"--new", tree.pictures + "/nowhere"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "duovex-cli: The folder " + tree.pictures + "/nowhere does not exist.\n");
  // /dev/null exists but is no folder, which needs its own message.
  const CliResult not_folder = Scan({"--new", "/dev/null"});
  EXPECT_EQ(not_folder.exit_code, 1);
  EXPECT_EQ(not_folder.err, "duovex-cli: /dev/null is not a folder.\n");
}

// A FIFO named like a picture blocks an ordinary open until a writer comes; a link to one is
// no better. Both are refused at once and the rest of the scan goes on.
TEST_F(ScanCommandTest, AFifoNamedLikeAPictureIsRefusedWithoutBlocking) {
  const std::string fifo = tree.pictures + "/pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The link has a picture's extension and lies in the subfolder, so the scan meets both the FIFO
  // itself and a link that leads to it.
  fs::create_symlink(fifo, tree.pictures + "/small/link to pipe.bmp");
  const CliResult scan = Scan();
  EXPECT_EQ(scan.exit_code, 0) << scan.err;
  // The output is the same as without the two entries, so they neither stop the scan nor appear in
  // a pair.
  EXPECT_EQ(Lines(scan.out), kExpectedLines);

  // When the file is named on the command line the refusal counts as a failure: status 1, with the
  // reason on standard output.
  const CliResult fingerprint = RunCli({"fingerprint", fifo});
  EXPECT_EQ(fingerprint.exit_code, 1);
  EXPECT_NE(fingerprint.out.find("not a regular file (a FIFO)"), std::string::npos)
      << fingerprint.out;
}

TEST_F(ScanCommandTest, WithoutFolderOptionsTheStoredListsAreScanned) {
  const std::string settings = "[New Folders]\r\nCount=1\r\nDir1=" + tree.pictures +
                               "\r\nChecked1=1\r\n[Duovex]\r\nDifference=13\r\n";
  tree.folder.Write("home/Data/Options.ini", settings);
  // Calls RunCli directly, because Scan() adds --new and the stored folder list would then not be
  // the only source.
  const CliResult result = RunCli({"scan", "--home", tree.home});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Lines(result.out), kExpectedLines);
}

TEST_F(ScanCommandTest, SettingsHoldForOneRunAndAreNotWrittenBack) {
  // Both settings have other values here than the options given below, so writing the options back
  // would change the file.
  const std::string settings = "[Duovex]\r\nDifference=13\r\nFileSizeIsGood=1\r\n";
  tree.folder.Write("home/Data/Options.ini", settings);
  // A smaller file is better: the GIF now comes first, the copies of the picture follow the
  // JPEG quality.
  const CliResult result = Scan({"--smaller-file-is-better", "--difference", "500"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_FALSE(lines.empty());
  // By default this pair is listed as "logo.ico and logo.gif"; the swap shows that the option wins
  // over the stored setting.
  EXPECT_EQ(lines.front(), "logo.gif and logo.ico");
  EXPECT_EQ(ReadFile(tree.home + "/Data/Options.ini"), settings);

  // Difference 0 keeps only pairs whose means are equal.
  const CliResult strict = Scan({"--difference", "-7"});
  EXPECT_EQ(strict.exit_code, 0) << strict.err;
  EXPECT_LT(Lines(strict.out).size(), kExpectedLines.size());
  EXPECT_EQ(ReadFile(tree.home + "/Data/Options.ini"), settings);
}

TEST_F(ScanCommandTest, AutoDeleteMovesTheWorseFilesToTheGarbageFolder) {
  // Lies beside the picture folder, not in it, so moved files are not among the scanned pictures.
  const std::string garbage = tree.folder.MakeFolder("trash");
  const CliResult result = Scan({"--auto-delete", "--yes", "--garbage", garbage});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Lines(result.out), kExpectedLines);  // the pairs as found, before deleting
  // Each pass removes the second file of the top pair and every pair holding it.
  for (const char* kept : {"logo.ico", "sunset.bmp", "forest.jpg", "sea.jpg"}) {
    EXPECT_TRUE(fs::exists(tree.Path(kept))) << kept;
  }
  for (const char* moved :
       {"logo.gif", "sunset_half.jpg", "sunset copy.jpg", "sunset.jpg", "sunset_q60.jpg"}) {
    // The garbage folder is flat: small/sunset_half.jpg arrives under its bare name.
    EXPECT_TRUE(fs::exists(garbage + "/" + moved)) << moved;
  }
  EXPECT_FALSE(fs::exists(tree.Path("small/sunset_half.jpg")));
}

TEST_F(ScanCommandTest, AutoDeleteCanEraseAndNeverRunsUnconfirmed) {
  const CliResult refused = Scan({"--auto-delete", "--erase"});
  // Status 2 stands for a mistake in the command line; a run that fails later, as with the missing
  // garbage folder below, ends with 1.
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(fs::exists(tree.Path("logo.gif")));
  EXPECT_FALSE(fs::exists(tree.home + "/Data/DBase.idb"));  // refused before anything ran

  const CliResult missing_garbage =
      Scan({"--auto-delete", "--yes", "--garbage", tree.folder.path() + "no-such-folder"});
  EXPECT_EQ(missing_garbage.exit_code, 1);
  // The missing folder must be noticed before the first file is removed.
  EXPECT_TRUE(fs::exists(tree.Path("logo.gif")));

  const CliResult erased = Scan({"--auto-delete", "--yes", "--erase"});
  EXPECT_EQ(erased.exit_code, 0) << erased.err;
  EXPECT_FALSE(fs::exists(tree.Path("logo.gif")));
  EXPECT_TRUE(fs::exists(tree.Path("logo.ico")));
  // --erase deletes the files outright, so nothing may turn up in the garbage folder of the home.
  EXPECT_TRUE(fs::is_empty(tree.home + "/Garbage"));
}

// A read-only picture folder: nothing can be erased, and the command says so, file by file,
// and ends with status 1 after listing the pairs it found.
TEST_F(ScanCommandTest, AutoDeleteNamesEveryFileItCouldNotRemove) {
  // Removing a file needs write permission on its folder, not on the file. Read and execute stay,
  // so the pictures can still be listed and decoded. The subfolder has permissions of its own and
  // is changed too.
  for (const std::string& folder : {tree.pictures, tree.pictures + "/small"}) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const CliResult result =
      RunCli(CliRun{.args = {"scan", "--home", tree.home, "--new", tree.pictures, "--auto-delete",
                             "--yes", "--erase"},
                    .stderr_on_terminal = false,
                    .interrupt_when = {},
                    .permission_checks_apply = true});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_EQ(Lines(result.out), kExpectedLines);
  for (const char* name : {"logo.gif", "sunset.jpg", "sunset copy.jpg", "sunset_q60.jpg"}) {
    // tree.Path(name) puts the full path in the expected message, so each file must be named on
    // its own.
    EXPECT_NE(result.err.find("Could not delete " + tree.Path(name) + ": Permission denied"),
              std::string::npos)
        << name << "\n"
        << result.err;
    EXPECT_TRUE(fs::exists(tree.Path(name))) << name;
  }
  EXPECT_TRUE(fs::exists(tree.Path("small/sunset_half.jpg")));
}

// One wrong command line. message is the part between the program name and the hint at --help, and
// name only labels a failed check.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

TEST(CliUsageTest, MistakesExitWithTwoAndOneLine) {
  // The cases need no tree: x.RSL is never created, yet its case expects the complaint about
  // --save, so options are checked before the file is opened.
  const UsageCase cases[] = {
      {.name = "no command", .args = {}, .message = "no command given"},
      {.name = "unknown command", .args = {"scna"}, .message = "unknown command 'scna'"},
      {.name = "unknown option", .args = {"scan", "--fast"}, .message = "unknown option '--fast'"},
      {.name = "difference not a number",
       .args = {"scan", "--difference", "ten"},
       .message = "--difference needs a whole number, not 'ten'"},
      {.name = "hwmlp not a number",
       .args = {"scan", "--hwmlp", "1.1x"},
       .message = "--hwmlp needs a number, not '1.1x'"},
      {.name = "missing value", .args = {"scan", "--new"}, .message = "--new needs a value"},
      {.name = "bad format",
       .args = {"scan", "--format", "xml"},
       .message = "--format must be lines, tsv or json, not 'xml'"},
      {.name = "option of another command",
       .args = {"load", "x.RSL", "--save", "y"},
       .message = "--save does not apply to load"},
      {.name = "load without file",
       .args = {"load"},
       .message = "load needs exactly one results file"},
      {.name = "fingerprint without file",
       .args = {"fingerprint", "--cut-fields"},
       .message = "fingerprint needs at least one image file"},
      {.name = "auto delete unconfirmed",
       .args = {"scan", "--auto-delete"},
       .message = "--auto-delete removes files: add --yes to confirm"},
  };
  for (const UsageCase& c : cases) {
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exit_code, 2) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    // Compares all of standard error, which also proves that the mistake is reported once and on
    // one line.
    EXPECT_EQ(result.err, "duovex-cli: " + c.message + " (see duovex-cli --help)\n") << c.name;
  }
}

TEST(CliUsageTest, HelpAndVersionGoToStandardOutput) {
  // The first element spells out its type, and the list's element type is deduced from it; inner
  // braces alone have no type to deduce from.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"scan", "--help"},
                                               {"load", "--help"},
                                               {"optimize-db", "--help"},
                                               {"fingerprint", "--help"}}) {
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exit_code, 0) << args.front();
    EXPECT_EQ(result.out.rfind("Usage: duovex-cli", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
  const CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // Only the start is checked, so the test does not change with the version number.
  EXPECT_EQ(version.out.rfind("duovex-cli ", 0), 0u);
}

}  // namespace
}  // namespace duovex::test
