/*
 * Turns the program's arguments into one CommandLine or throws UsageError with the text for the
 * user. Two constant tables drive it: one names the commands, the other gives each option a mask
 * of commands and a function that writes its value into the CommandLine. ParseCommandLine settles
 * the command first, then walks the rest, looks each option up and runs its function, which may
 * call one of the small value parsers. Rules that span several options or the operands wait until
 * the walk is over, so the order of the options does not matter to them.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "cli/output_formats.h"
#include "results/verdict.h"

namespace duovex::cli {
namespace {

// Decimal integers only, with an optional sign; a value beyond 64 bits is pinned to the nearest
// limit so that the settings corrections still see which side it lies on.
std::int64_t ParseInteger(std::string_view option, std::string_view text) {
  // The sign is taken off here so that from_chars sees digits only: "-12" is read as the magnitude
  // 12 and negated at the end. At most one sign goes, so "+-5" leaves "-5", which the digit test
  // refuses.
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  // Empty text or a lone sign fails here rather than counting as zero; blanks, a decimal point and
  // letters fail too.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    throw UsageError(std::string(option) + " needs a whole number, not '" + std::string(text) +
                     "'");
  }
  // Read as unsigned so that the magnitudes of both limits fit before the sign is applied.
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
  // The characters are known to be digits, so the only error left for from_chars is a number
  // beyond 64 unsigned bits; the second test catches what fits there but not in a signed value.
  // For example 9223372036854775808 is one more than kLimit and gives the maximum, while the same
  // digits after a minus give the minimum, which is then exact.
  if (error != std::errc() || magnitude > kLimit) {
    // The arms differ in signedness, so the minimum passes through an unsigned value here; the
    // conversion to the return type brings it back unchanged.
    return negative ? std::numeric_limits<std::int64_t>::min() : kLimit;
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  // Negating cannot overflow, because the value is at most the signed maximum.
  return negative ? -value : value;
}

// A decimal number with '.' or ',' as the separator, like the settings file accepts.
double ParseDecimal(std::string_view option, std::string_view text) {
  // from_chars reads '.' as the separator whatever the locale, so a comma is changed in a copy and
  // the message can still quote the text as typed. "1,1" becomes "1.1"; "1.234,5" becomes
  // "1.234.5" and is refused later, because reading stops at the second point.
  std::string plain(text);
  for (char& c : plain) {
    if (c == ',') c = '.';
  }
  // from_chars would also accept words such as inf and nan, which this character set keeps out.
  // Exponents stay allowed, so "1e2" is 100.
  const bool plain_digits =
      !plain.empty() && plain.find_first_not_of("0123456789.+-eE") == std::string::npos;
  std::string_view number = plain;
  // from_chars does not accept a leading plus, so one is dropped before the call.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  // Without this test "+-5" would lose its plus and be read as -5. The look at plain.front() keeps
  // an ordinary "-5" valid, since nothing was dropped from it.
  const bool signed_twice =
      !number.empty() && (number.front() == '+' || number.front() == '-') && plain.front() == '+';
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The comparison with `end` refuses text that only begins with a number: "1.5-2" stops after
  // 1.5. A number outside the range of a double, such as 1e999, comes back as an error and is
  // refused, not pinned to a limit as in ParseInteger.
  if (!plain_digits || signed_twice || error != std::errc() ||
      end != number.data() + number.size() || !std::isfinite(value)) {
    throw UsageError(std::string(option) + " needs a number, not '" + std::string(text) + "'");
  }
  return value;
}

// The match is exact and case-sensitive, so "JSON" is refused.
OutputFormat ParseFormat(std::string_view text) {
  if (text == "lines") return OutputFormat::kLines;
  if (text == "tsv") return OutputFormat::kTsv;
  if (text == "json") return OutputFormat::kJson;
  throw UsageError("--format must be lines, tsv or json, not '" + std::string(text) + "'");
}

// A comma-separated list, each item checked by `known`; repeated items count once.
std::vector<std::string> ParseList(std::string_view option, std::string_view text,
                                   bool (*known)(std::string_view), std::string_view choices) {
  // Items keep the order in which they were given and a repeat keeps its first place:
  // "rule,limit,rule" gives rule, then limit.
  std::vector<std::string> items;
  std::size_t start = 0;
  // The test is <= so that the piece after the last comma is checked even when it is empty: for
  // "rule," the second round starts at 5, which equals the size, and hands an empty item to
  // `known`. When no comma is left the cut falls at the end of the text, start becomes size + 1
  // and the loop ends.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string item(text.substr(start, comma - start));
    if (!known(item)) {
      throw UsageError(std::string(option) + " takes " + std::string(choices) + ", not '" + item +
                       "'");
    }
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

// Adapts VerdictOfKey to the plain bool function pointer that ParseList takes.
bool IsVerdictKey(std::string_view key) { return VerdictOfKey(key).has_value(); }

// The setting holds the choice as a number, so the words map to 1, 2 and 3. These values must stay
// in step with whatever reads replace_with.
std::int64_t ParseReplaceWith(std::string_view text) {
  if (text == "reflink") return 1;
  if (text == "hardlink") return 2;
  if (text == "symlink") return 3;
  throw UsageError("--replace-with must be reflink, hardlink or symlink, not '" +
                   std::string(text) + "'");
}

// "K/N" with 0 <= K < N.
void ParseShard(CommandLine& line, std::string_view text) {
  // The first slash splits the text. A second one ends up in the count and is refused as a
  // non-digit, as in "1/2/3".
  const std::size_t slash = text.find('/');
  // Builds the error without throwing it, so that every failure below gives the same message with
  // the text as typed.
  const auto bad = [&] {
    return UsageError("--shard needs K/N with 0 <= K < N, not '" + std::string(text) + "'");
  };
  if (slash == std::string_view::npos) throw bad();
  const std::string_view index = text.substr(0, slash);
  const std::string_view count = text.substr(slash + 1);
  // Signs are refused here although ParseInteger would take them. Both numbers are therefore
  // non-negative, and ParseInteger has no reason left to throw its own message, which would not
  // mention the K/N form.
  if (index.empty() || count.empty() || index.find_first_not_of("0123456789") != index.npos ||
      count.find_first_not_of("0123456789") != count.npos) {
    throw bad();
  }
  const std::int64_t k = ParseInteger("--shard", index);
  const std::int64_t n = ParseInteger("--shard", count);
  // A count too large for 64 bits arrives pinned to the maximum and fails the upper bound. Slices
  // count from 0, so "3/4" passes and "4/4" does not. The bounds also make the two casts below
  // lossless, since 0 <= k < n <= 1,000,000.
  if (n < 1 || n > 1'000'000 || k >= n) throw bad();
  line.shard_index = static_cast<std::uint32_t>(k);
  line.shard_count = static_cast<std::uint32_t>(n);
}

// The commands that take --quiet and --log. The --home option adds undo, decide and decisions to
// this set in its own row.
constexpr unsigned kOnHome = kOnScan | kOnLoad | kOnOptimize | kOnImport;
// The two commands that print rated pairs, and so share the rating, filter and output options.
constexpr unsigned kOnRating = kOnScan | kOnLoad;

// clang-format off
constexpr OptionSpec kOptions[] = {
    {"--home", "DIR", kOnHome | kOnUndo | kOnDecide | kOnDecisions,
     "folder holding Data/ and Garbage/, created with its parents when missing (default: the "
     "folder of duovex-cli when run from its build folder, otherwise $XDG_DATA_HOME/duovex, "
     "that is ~/.local/share/duovex)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.home = v; }},
    {"--new", "DIR", kOnScan, "a new folder (repeatable)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.new_folders.emplace_back(v); }},
    {"--scanned", "DIR", kOnScan, "an already scanned folder (repeatable)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.scanned_folders.emplace_back(v); }},
    {"--exclude", "DIR", kOnScan, "a folder to leave out (repeatable)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.excluded_folders.emplace_back(v); }},
    {"--no-subfolders", "", kOnScan,
     "take the folders above without their subfolders (without any folder option the lists of "
     "Data/Options.ini are used)",
     [](CommandLine& l, std::string_view, std::string_view) { l.no_subfolders = true; }},
    {"--difference", "N", kOnScan, "largest difference of similar images (0..200)",
     [](CommandLine& l, std::string_view n, std::string_view v) { l.settings.difference = ParseInteger(n, v); }},
    {"--hwmlp", "X", kOnScan, "tolerance of the height/width ratio (e.g. 1.1)",
     [](CommandLine& l, std::string_view n, std::string_view v) { l.settings.hwmlp = ParseDecimal(n, v); }},
    {"--cut-fields", "", kOnScan | kOnFingerprint | kOnImport,
     "cut uniform borders before fingerprinting (fingerprint also prints the crop values)",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.cut_fields = true; }},
    {"--no-cut-fields", "", kOnScan | kOnFingerprint | kOnImport,
     "do not cut borders, whatever the settings file says",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.cut_fields = false; }},
    {"--extra-formats", "", kOnScan | kOnFingerprint,
     "also find png, webp, tif, tiff, heic, heif, avif and jxl pictures",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.extra_formats = true; }},
    {"--no-extra-formats", "", kOnScan | kOnFingerprint,
     "only bmp, gif, jpg, jpeg and ico pictures, whatever the settings file says",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.extra_formats = false; }},
    {"--raw-formats", "", kOnScan | kOnFingerprint,
     "also find camera RAW pictures (dng, cr2, cr3, nef, nrw, arw, srf, sr2, orf, rw2, raf, pef, "
     "srw, x3f, 3fr, iiq, rwl)",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.raw_formats = true; }},
    {"--no-raw-formats", "", kOnScan | kOnFingerprint,
     "no camera RAW pictures, whatever the settings file says",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.raw_formats = false; }},
    {"--raw-jpeg-duplicates", "", kOnScan,
     "let --auto-delete remove a RAW's own JPEG (or the RAW) of a \"same shot (RAW + JPEG)\" pair",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.raw_jpeg_duplicates = true; }},
    {"--no-raw-jpeg-duplicates", "", kOnScan,
     "keep both files of a RAW and its own JPEG, whatever the settings file says",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.raw_jpeg_duplicates = false; }},
    {"--remote-keepers", "", kOnScan,
     "let --auto-delete remove a file whose only better copy is another machine's (host:/path)",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.remote_keepers = true; }},
    {"--no-remote-keepers", "", kOnScan,
     "keep a file whose only better copy is another machine's, whatever the settings file says",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.remote_keepers = false; }},
    {"--threads", "N", kOnScan | kOnFingerprint, "threads that decode and compare pictures (0: one per core, the default)",
     [](CommandLine& l, std::string_view n, std::string_view v) { l.settings.threads = ParseInteger(n, v); }},
    {"--tolerant", "", kOnScan,
     "also pair pictures with a uniform border, another brightness, a mirror image, a quarter "
     "or half turn or an EXIF orientation of each other (implies --cut-fields)",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.tolerant = true; }},
    {"--no-tolerant", "", kOnScan, "only the default similarity test, whatever the settings file says",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.tolerant = false; }},
    {"--crops", "", kOnScan,
     "with --tolerant, also pair a picture with a crop of it that cuts at most a tenth of each "
     "side (costly on large runs)",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.crops = true; }},
    {"--no-crops", "", kOnScan, "no crop search, whatever the settings file says",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.crops = false; }},
    {"--resolution-effect", "R", kOnRating, "weight of resolution against file size (0..10)",
     [](CommandLine& l, std::string_view n, std::string_view v) { l.settings.resolution_effect = ParseInteger(n, v); }},
    {"--smaller-file-is-better", "", kOnRating, "rate the smaller file of a pair as the better one",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.smaller_file_is_better = true; }},
    {"--smaller-resolution-is-better", "", kOnRating,
     "rate the smaller resolution as the better one",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.smaller_resolution_is_better = true; }},
    {"--format", "lines|tsv|json", kOnRating | kOnDecisions,
     "output (default lines: \"NAME1 and NAME2\"; tsv writes TAB, CR, LF and backslash in paths "
     "as \\t, \\r, \\n and \\\\)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.format = ParseFormat(v); }},
    {"--only", "KINDS", kOnRating,
     "print (and --auto-delete) only the pairs of these verdicts, separated by commas: "
     "identical, same-picture, transformed, similar, same-size-only, same-shot (default: every pair)",
     [](CommandLine& l, std::string_view n, std::string_view v) {
       // IsVerdictKey decides what is accepted; the text passed with it only fills the error
       // message. When a key is added, that text and the help above have to be edited by hand.
       l.only = ParseList(n, v, IsVerdictKey,
                          "identical, same-picture, transformed, similar, same-size-only or same-shot");
     }},
    {"--columns", "COLUMNS", kOnRating,
     "with --format tsv, these columns after the four of the plain table, separated by commas: "
     "verdict, difference, limit, rule (why the first file is the better one), content1, "
     "content2, pixels1, pixels2 (the files' digests)",
     [](CommandLine& l, std::string_view n, std::string_view v) {
       // The columns keep the order of the command line. Whether the format is tsv is not tested
       // here, because --format may still follow; CheckOperands does that at the end.
       l.columns = ParseList(n, v, IsTsvColumn,
                             "verdict, difference, limit, rule, content1, content2, pixels1 or "
                             "pixels2");
     }},
    {"--save", "FILE", kOnScan, "also write the results file (extension .RSL)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.save = std::string(v); }},
    {"--auto-delete", "", kOnScan, "delete the worse file of every pair afterwards (needs --yes)",
     [](CommandLine& l, std::string_view, std::string_view) { l.auto_delete = true; }},
    {"--no-remote", "", kOnScan,
     "leave out the pictures of other machines that import keeps (remote records); without it "
     "a scan compares them too, as host:/path",
     [](CommandLine& l, std::string_view, std::string_view) { l.no_remote = true; }},
    {"--dry-run", "", kOnScan,
     "with --auto-delete: print what it would remove (each file, the file it keeps, the rule "
     "that decided, the count, the size and where they would go) and touch nothing",
     [](CommandLine& l, std::string_view, std::string_view) { l.dry_run = true; }},
    {"--keep-rules", "FILE", kOnScan,
     "choose the file --auto-delete keeps by the rules in FILE, one a line, first first: "
     "protected, preferred-folders, original-format, more-pixels, jpeg-quality, larger-file, "
     "metadata, earliest-capture, shorter-path (protected always first, name order last)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.keep_rules_file = std::string(v); }},
    {"--prefer", "DIR", kOnScan,
     "a preferred folder of the keeper rules, the first given first (repeatable); alone it "
     "turns the rules on in their default order",
     [](CommandLine& l, std::string_view, std::string_view v) { l.preferred_folders.emplace_back(v); }},
    {"--across-folders", "", kOnRating,
     "only the pairs whose files lie in different folders",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.across_folders = true; }},
    {"--yes", "", kOnScan, "confirm --auto-delete",
     [](CommandLine& l, std::string_view, std::string_view) { l.yes = true; }},
    {"--garbage", "DIR", kOnScan, "move the files --auto-delete deletes to DIR",
     [](CommandLine& l, std::string_view, std::string_view v) { l.settings.garbage = std::string(v); }},
    {"--erase", "", kOnScan, "erase the files --auto-delete deletes instead of moving them",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.erase = true; }},
    {"--trash", "", kOnScan,
     "move the files --auto-delete deletes to the desktop's trash instead of the garbage folder",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.trash = true; }},
    {"--garbage-keep-structure", "", kOnScan,
     "put each file --auto-delete moves to the garbage folder under its path below the scanned "
     "or new folder it came from, that folder's name first",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.keep_structure = true; }},
    {"--replace-with", "reflink|hardlink|symlink", kOnScan,
     "instead of deleting, replace the worse file of a byte-identical pair by a reflink, a hard "
     "link or a relative symbolic link to the better one; other pairs are kept",
     [](CommandLine& l, std::string_view, std::string_view v) { l.settings.replace_with = ParseReplaceWith(v); }},
    {"--sidecars", "", kOnScan,
     "move a deleted picture's sidecars (same stem, an extension of --sidecar-extensions) with it; "
     "with --erase they are kept",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.sidecars = true; }},
    {"--sidecar-extensions", "LIST", kOnScan,
     "the sidecar extensions, separated by blanks or commas (default \"xmp pp3 aae dop json\")",
     [](CommandLine& l, std::string_view, std::string_view v) { l.settings.sidecar_extensions = std::string(v); }},
    {"--sidecar-twins", "", kOnScan,
     "with --sidecars, a deleted RAW's same-stem JPEG goes too, and a deleted JPEG's RAW",
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.sidecar_twins = true; }},
    {"--protect", "DIR", kOnScan,
     "never delete a file in DIR or its subfolders: of a pair with one such file --auto-delete "
     "deletes the other, a pair of two is kept (repeatable; adds to the protected folders of "
     "Data/Options.ini)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.protected_folders.emplace_back(v); }},
    {"--show-decided", "", kOnScan,
     "also list the pairs your decisions hide, each marked with its decision",
     [](CommandLine& l, std::string_view, std::string_view) { l.show_decided = true; }},
    {"--not-duplicate", "", kOnDecide, "the files are different pictures: never pair them again",
     [](CommandLine& l, std::string_view, std::string_view) { l.not_duplicate = true; }},
    {"--keep-all", "", kOnDecide,
     "the files are duplicates, all of them wanted: hide their group until a new file joins it",
     [](CommandLine& l, std::string_view, std::string_view) { l.keep_all = true; }},
    {"--all", "", kOnUndo | kOnDecisions,
     "undo: restore the files of every removal that can still be undone; decisions forget: "
     "forget every decision",
     [](CommandLine& l, std::string_view, std::string_view) { l.all = true; }},
    {"--bundle", "FILE", kOnFingerprint,
     "fingerprint the pictures of the folder given (or of --list) on every core and write them "
     "to a bundle FILE for import on another machine, instead of printing them",
     [](CommandLine& l, std::string_view, std::string_view v) { l.bundle = std::string(v); }},
    {"--root", "DIR", kOnFingerprint,
     "with --bundle, the folder the bundle's paths are relative to (default: the folder given, "
     "or the current folder with --list)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.root = std::string(v); }},
    {"--list", "FILE", kOnFingerprint,
     "with --bundle, fingerprint the files FILE names, one path per line, instead of a folder",
     [](CommandLine& l, std::string_view, std::string_view v) { l.list = std::string(v); }},
    {"--shard", "K/N", kOnFingerprint,
     "with --bundle, only the K-th of N slices of the files (0 <= K < N), chosen by a hash of "
     "each path below the root: N jobs make N bundles of one tree",
     [](CommandLine& l, std::string_view, std::string_view v) { ParseShard(l, v); }},
    {"--resume", "", kOnFingerprint,
     "with --bundle, keep the entries of an earlier, stopped run of the same bundle whose files "
     "are unchanged and fingerprint only the rest",
     [](CommandLine& l, std::string_view, std::string_view) { l.resume = true; }},
    {"--both-modes", "", kOnFingerprint,
     "with --bundle, a fingerprint with and one without border cutting for each picture",
     [](CommandLine& l, std::string_view, std::string_view) { l.both_modes = true; }},
    {"--local-host", "NAME", kOnImport,
     "take the entries of host NAME as files of this machine: it sees them at the same paths "
     "(cluster nodes over a shared file system); * is every host (repeatable)",
     [](CommandLine& l, std::string_view, std::string_view v) { l.local_hosts.emplace_back(v); }},
    {"--quiet", "", kOnHome, "no progress line",
     [](CommandLine& l, std::string_view, std::string_view) { l.quiet = true; }},
    {"--log", "", kOnHome, "print the operations log on standard error",
     [](CommandLine& l, std::string_view, std::string_view) { l.log = true; }},
};
// clang-format on

constexpr CommandSpec kCommands[] = {
    {.name = "scan",
     .command = Command::kScan,
     .operands = "",
     .summary = "fingerprint and compare the folders, print the pairs",
     .description = "Collects, fingerprints and compares the images of the folder lists and "
                    "prints the similar pairs, the better file first.",
     .notes = "These settings apply to this run only; the settings file is not changed."},
    {.name = "load",
     .command = Command::kLoad,
     .operands = "FILE",
     .summary = "print the pairs of a results file",
     .description = "Loads a results file (extension .RSL), rates its pairs again and prints "
                    "them.",
     .notes = "The rating settings apply to this load only."},
    {.name = "optimize-db",
     .command = Command::kOptimizeDb,
     .operands = "",
     .summary = "drop database entries of files that no longer exist",
     .description = "Drops the database entries of files that no longer exist and prints the "
                    "database size before and after.",
     .notes = ""},
    {.name = "fingerprint",
     .command = Command::kFingerprint,
     .operands = "FILE...",
     .summary = "print the fingerprint of image files",
     .description = "Decodes and fingerprints each file without touching the database and "
                    "prints one JSON object per line. A file that fails gives {\"path\", "
                    "\"error\"}; the command goes on and exits with 1 at the end.",
     .notes = ""},
    {.name = "undo",
     .command = Command::kUndo,
     .operands = "",
     .summary = "restore the files of the last removal",
     .description = "Moves the files that the last removal (a delete in the window, or "
                    "--auto-delete) put into the garbage folder or the trash back to where they "
                    "were, checking their content first, and prints one line per file. A path "
                    "taken meanwhile is never replaced: the file comes back beside it under a "
                    "numbered name. Erased files cannot come back.",
     .notes = "Exits with 1 when a file could not be restored; the others are restored all "
              "the same."},
    {.name = "decide",
     .command = Command::kDecide,
     .operands = "FILE...",
     .summary = "remember a decision about files",
     .description = "Remembers that the files are not duplicates (--not-duplicate) or are "
                    "duplicates all worth keeping (--keep-all), so later scans hide their pairs. "
                    "The decision follows the files' content: renaming, moving or copying a file "
                    "keeps it, changing its bytes ends it. Prints the decision's number.",
     .notes = "Decisions live in Data/Decisions; the desktop program reads the same file."},
    {.name = "decisions",
     .command = Command::kDecisions,
     .operands = "list|forget ID|export FILE|import FILE",
     .summary = "list, forget, export or import decisions",
     .description = "list prints the decisions with the files they name as last seen (--format "
                    "lines or json); forget ID (or forget --all) forgets decisions; export FILE "
                    "writes them to a file, and import FILE adds those of such a file (from "
                    "another machine) that are not already known.",
     .notes = "A decision about files that no longer exist is kept until it is forgotten."},
    {.name = "import",
     .command = Command::kImport,
     .operands = "BUNDLE...",
     .summary = "take the fingerprints of bundles into the database",
     .description = "Reads the bundles that fingerprint --bundle wrote and stores the "
                    "fingerprints of the files of this host that are still as they were "
                    "fingerprinted, so the next scan reuses them without decoding. Entries of "
                    "other hosts or of volumes that are not here are kept as remote records: "
                    "a scan compares them as host:/path, never opens them, and turns their "
                    "removal into a plan to run on their host. A completed bundle renews its "
                    "host's tree. Prints the counts.",
     .notes = "The database changes as a whole or not at all; a bundle that cannot be read "
              "stops the import before anything changes, a damaged entry is skipped with a "
              "message."},
    {.name = "verify-file",
     .command = Command::kVerifyFile,
     .operands = "SIZE DIGEST FILE",
     .summary = "check that a file holds the bytes a removal plan names",
     .description = "Exits with 0 when FILE is a regular file (not a link) of SIZE bytes whose "
                    "content digest (XXH3-128, 32 hexadecimal digits) is DIGEST, else with 1 "
                    "and the reason. The scripts of removal plans call it before moving a file.",
     .notes = "Reads the file; changes nothing."},
};

// Names must match in full, without abbreviations. The pointer leads into the constant table and
// stays valid for the whole run; null means that no option has this name.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// For this command the first operand is an action and the rest belong to it: "decisions forget 12"
// arrives as the files "forget" and "12", which counts as one operand. Each action has its own
// rule for the number of operands, and an unknown action is refused.
void CheckDecisionsOperands(const CommandLine& line) {
  if (line.files.empty()) throw UsageError("decisions needs list, forget, export or import");
  // The empty list was refused just above, so front() is valid and the subtraction below cannot
  // wrap around.
  const std::string& action = line.files.front();
  const std::size_t operands = line.files.size() - 1;
  if (action == "list") {
    if (operands != 0) throw UsageError("decisions list takes no operand");
    // --format is shared with scan and load, where tsv is valid, so the option table lets it
    // through and it has to be refused here.
    if (line.format == OutputFormat::kTsv) {
      throw UsageError("decisions list prints lines or json, not tsv");
    }
  } else if (action == "forget") {
    // Exactly one of --all and a number must be present. With neither, both sides are false and
    // equal; with both, they are true and equal; either way it throws. The second test is for
    // --all with two or more operands, where the sides differ and the first test would let it
    // pass.
    if (line.all == (operands == 1) || operands > 1) {
      throw UsageError("decisions forget needs one decision number, or --all");
    }
    // Eighteen digits are at most 999,999,999,999,999,999, which fits a signed 64-bit integer, so
    // a number that passes can be converted without overflow. The test on the size of the text
    // also refuses longer numbers made of leading zeros.
    if (operands == 1 && (line.files[1].empty() || line.files[1].size() > 18 ||
                          line.files[1].find_first_not_of("0123456789") != std::string::npos)) {
      throw UsageError("decisions forget needs a decision number, not '" + line.files[1] + "'");
    }
  } else if (action == "export" || action == "import") {
    // Export and import share this rule, and the message takes the action's name from the operand
    // itself.
    if (operands != 1) throw UsageError("decisions " + action + " needs one file");
  } else {
    throw UsageError("decisions needs list, forget, export or import, not '" + action + "'");
  }
  // The action is known to be one of the four by now, so a mistyped action is reported before a
  // misplaced option.
  if (line.all && action != "forget") throw UsageError("--all only applies to decisions forget");
  // Only the resulting value is seen here, so an explicit --format lines passes with each action.
  if (line.format != OutputFormat::kLines && action != "list") {
    throw UsageError("--format only applies to decisions list");
  }
}

// Runs once, after the options have been applied, and throws at the first rule that is broken, so
// the order of the tests decides which message the user sees. Options that do not belong to the
// command were refused during the walk; what remains are the number of operands and the
// combinations within one command.
void CheckOperands(const CommandLine& line) {
  const std::string name = CommandName(line.command);
  switch (line.command) {
    case Command::kLoad:
      if (line.files.size() != 1) throw UsageError("load needs exactly one results file");
      break;
    case Command::kFingerprint:
      // With --bundle the single operand is the folder to read, and --list takes its place: --list
      // with an operand fails, and so does no --list with zero or two operands. The break skips
      // the rules for plain fingerprinting that follow.
      if (line.bundle) {
        if (line.list ? !line.files.empty() : line.files.size() != 1) {
          throw UsageError("fingerprint --bundle needs one folder, or --list and no operand");
        }
        break;
      }
      // Without --bundle these options would have no effect, so they are refused instead of
      // ignored. A shard is recognised by its count, because a count of 1 leaves the files
      // undivided.
      if (line.root || line.list || line.shard_count != 1 || line.resume || line.both_modes ||
          line.settings.threads) {
        throw UsageError(
            "--root, --list, --shard, --resume, --both-modes and --threads need "
            "--bundle");
      }
      if (line.files.empty()) throw UsageError("fingerprint needs at least one image file");
      break;
    case Command::kImport:
      if (line.files.empty()) throw UsageError("import needs at least one bundle");
      break;
    case Command::kVerifyFile:
      // Only the number of operands is checked here, not the form of the size or the digest.
      if (line.files.size() != 3) throw UsageError("verify-file needs SIZE, DIGEST and FILE");
      break;
    case Command::kDecide:
      // The flags are equal when both are given or neither is, so one comparison covers both
      // mistakes.
      if (line.not_duplicate == line.keep_all) {
        throw UsageError("decide needs one of --not-duplicate and --keep-all");
      }
      // A decision is about how files relate to each other, and a single file forms no pair.
      if (line.files.size() < 2) throw UsageError("decide needs at least two files");
      break;
    case Command::kDecisions: CheckDecisionsOperands(line); break;
    // Commands that work without operands, such as scan and undo, end up here. A stray word is an
    // error, so a folder given to scan without --new in front of it is reported instead of being
    // silently left out.
    default:
      if (!line.files.empty()) {
        throw UsageError(name + " takes no operand, found '" + line.files.front() + "'");
      }
  }
  // Stands outside the scan block below because load takes --columns too.
  if (!line.columns.empty() && line.format != OutputFormat::kTsv) {
    throw UsageError("--columns only applies to --format tsv");
  }
  if (line.command == Command::kScan) {
    // Refusing before anything runs is the only way to be sure nothing changes.
    if (line.auto_delete && !line.yes && !line.dry_run) {
      throw UsageError("--auto-delete removes files: add --yes to confirm");
    }
    // --yes alone is an error, not a no-op. Together with --auto-delete and --dry-run it is
    // accepted, although a dry run does not require it.
    if (line.yes && !line.auto_delete) throw UsageError("--yes only confirms --auto-delete");
    if (line.dry_run && !line.auto_delete) {
      throw UsageError("--dry-run only applies to --auto-delete");
    }
    // Counting the destinations lets one comparison cover each pair of them, and all three at
    // once. Giving none is allowed.
    const int destinations = (line.settings.garbage ? 1 : 0) + (line.settings.erase ? 1 : 0) +
                             (line.settings.trash ? 1 : 0);
    if (destinations > 1) throw UsageError("--garbage, --erase and --trash exclude each other");
    // These options only say where removed files go or which files must stay, so without
    // --auto-delete they would do nothing. What counts is what this command line gives; the
    // settings file is not looked at.
    if ((destinations > 0 || !line.protected_folders.empty()) && !line.auto_delete) {
      throw UsageError("--garbage, --erase, --trash and --protect only apply to --auto-delete");
    }
    const SettingOverrides& s = line.settings;
    // A replacement takes the place of the removal, so a destination for removed files would have
    // nothing to act on.
    if (s.replace_with && destinations > 0) {
      throw UsageError("--replace-with excludes --garbage, --erase and --trash");
    }
    // Kept apart from the destinations because these may be combined with one: --auto-delete --yes
    // --trash --sidecars passes, while adding --erase to it fails the count above.
    const bool extras =
        s.keep_structure || s.replace_with || s.sidecars || s.sidecar_extensions || s.sidecar_twins;
    if (extras && !line.auto_delete) {
      throw UsageError(
          "--garbage-keep-structure, --replace-with and the sidecar options only apply to "
          "--auto-delete");
    }
    // Both options only refine --sidecars, which has to stand on the same command line. Its
    // position does not matter, since the walk over the arguments is finished.
    if ((s.sidecar_extensions || s.sidecar_twins) && !s.sidecars) {
      throw UsageError("--sidecar-extensions and --sidecar-twins need --sidecars");
    }
  }
}

}  // namespace

// Gives each command the bit from which the option masks are built. Commands without a case, such
// as the version request, get 0, which shares no bit with a mask. A new command needs a case here,
// or the options meant for it have nothing to match.
unsigned MaskOf(Command command) {
  switch (command) {
    case Command::kScan: return kOnScan;
    case Command::kLoad: return kOnLoad;
    case Command::kOptimizeDb: return kOnOptimize;
    case Command::kFingerprint: return kOnFingerprint;
    case Command::kUndo: return kOnUndo;
    case Command::kDecide: return kOnDecide;
    case Command::kDecisions: return kOnDecisions;
    case Command::kImport: return kOnImport;
    case Command::kVerifyFile: return kOnVerifyFile;
    default: return 0;
  }
}

// Both functions give views of constant tables that last for the whole run, so a caller may keep
// the span. The parser reads the same rows, so what is shown from them matches what is accepted.
std::span<const CommandSpec> CommandTable() { return kCommands; }
std::span<const OptionSpec> OptionTable() { return kOptions; }

// Derives the kind from the placeholder that the option table holds, so the wording of a
// placeholder has an effect: an option counts as a file only when it says exactly FILE.
// "lines|tsv|json" is a choice because of its bars, and a placeholder that matches none of the
// tests, such as N or K/N, ends as a number.
ValueKind KindOf(std::string_view value_name) {
  if (value_name.empty()) return ValueKind::kNone;
  if (value_name == "DIR") return ValueKind::kFolder;
  if (value_name == "FILE") return ValueKind::kFile;
  if (value_name.find('|') != std::string_view::npos) return ValueKind::kChoice;
  return ValueKind::kNumber;
}

// Looks the name up in the same table the parser uses, so messages show the word the user typed.
const char* CommandName(Command command) {
  for (const CommandSpec& entry : kCommands) {
    if (entry.command == command) return entry.name.data();  // the literals end in a null
  }
  // The version request has no row in the table and is named here; whatever else has no row is
  // named as help.
  return command == Command::kVersion ? "--version" : "--help";
}

// Expects the arguments without the program's own name, so the first one is already the command.
// Throws UsageError at the first problem; a CommandLine that is returned without its help flag has
// passed the checks of its command.
CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  if (args.empty()) throw UsageError("no command given");
  const std::string_view first = args.front();
  if (first == "--help" || first == "-h") {
    // Words after it are refused, so "--help scan" is an error; the help of one command is asked
    // for as "scan --help".
    if (args.size() > 1) throw UsageError("--help takes nothing after it");
    // The line goes back as it was constructed, without the operand checks, which are only for
    // commands from the table.
    return line;
  }
  if (first == "--version") {
    if (args.size() > 1) throw UsageError("--version takes nothing after it");
    line.command = Command::kVersion;
    return line;
  }
  // The command has to be known before the options are read, because it decides which of them
  // apply. An option in front of it, as in "--quiet scan", is therefore reported as an unknown
  // command.
  bool known = false;
  for (const CommandSpec& entry : kCommands) {
    if (entry.name == first) {
      line.command = entry.command;
      known = true;
    }
  }
  if (!known) throw UsageError("unknown command '" + std::string(first) + "'");

  // Set by a bare "--". From then on each argument is an operand, which is how a file whose name
  // begins with a dash can be given.
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An empty argument and a single "-" are shorter than two characters and count as operands.
    // Operands and options may be mixed in any order.
    if (options_ended || arg.size() < 2 || arg.front() != '-') {
      line.files.emplace_back(arg);
      continue;
    }
    // Reached only while options are still open, so a second "--" is taken as an operand.
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Help only sets a flag and the walk goes on, so an unknown option elsewhere on the line still
    // throws. What it spares the user is the operand checks at the end.
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    // The split is at the first '=', so "--save=a=b.RSL" gives the name --save and the value
    // "a=b.RSL". Without an '=' the position is npos and substr returns the whole argument as the
    // name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* spec = FindOption(name);
    if (spec == nullptr) throw UsageError("unknown option '" + std::string(name) + "'");
    // An option that exists but belongs to other commands gets a message of its own, distinct from
    // the one for an unknown name.
    if (!spec->AppliesTo(line.command)) {
      throw UsageError(std::string(name) + " does not apply to " + CommandName(line.command));
    }
    std::string_view value;
    if (spec->takes_value()) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so "--difference -5" reads -5 as the
        // value. Moving the index here keeps the loop from reading that argument again as an
        // operand or option.
        value = args[++i];
      } else {
        throw UsageError(std::string(name) + " needs a value");
      }
      // Covers "--home=" as well as an empty argument after the name. The value parsers and the
      // option functions therefore never get an empty value for an option that needs one.
      if (value.empty()) throw UsageError(std::string(name) + " needs a value");
    } else if (equals != std::string_view::npos) {
      // A switch is given by its presence alone, so "--yes=1" is refused instead of having its
      // value dropped.
      throw UsageError(std::string(name) + " takes no value");
    }
    // Options take effect from left to right. Of two that write the same field the later one wins,
    // so "--crops --no-crops" ends without crops, while repeatable ones such as --new add to their
    // list. The name is passed on for the messages of the value parsers.
    spec->apply(line, name, value);
  }
  // Comes last because the rules compare options that may stand anywhere on the line. With help
  // requested the operands may be missing, so "load --help" must not fail for want of a file.
  if (!line.help) CheckOperands(line);
  return line;
}

}  // namespace duovex::cli
