/*
 * Turns the pairs of a run or a loaded list into text as plain lines, TSV or JSON. FormatResults
 * first checks every pair's indices and then hands over to one formatter, which indexes the file
 * and fingerprint lists without checks of its own. The options decide what is added to each pair,
 * and a null settings pointer leaves out verdicts, digests and extra columns.
 * KeepOnlyAskedVerdicts changes the pair list itself, so it has to run before formatting. The text
 * is built completely in memory and returned, so an error while formatting leaves no half-written
 * output.
 */
#include "cli/output_formats.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "cli/json_writer.h"
#include "core/error.h"
#include "core/tab_field.h"
#include "core/tolerance.h"
#include "results/better_file.h"
#include "results/verdict.h"

namespace duovex::cli {
namespace {

// Both lists are tested because the JSON form reads a file and its fingerprint by the same index.
// With 5 files and 5 records, 0 to 4 pass, while -1 and 5 throw.
void CheckPairs(const WorkingSets& sets) {
  // Signed sizes keep the comparison with a negative index signed; against an unsigned size, -1
  // would turn into a huge number.
  const auto files = static_cast<std::int64_t>(sets.files.size());
  const auto records = static_cast<std::int64_t>(sets.fingerprints.size());
  for (std::size_t k = 0; k < sets.pairs.size(); ++k) {
    for (const std::int32_t index : {sets.pairs[k].first, sets.pairs[k].second}) {
      if (index < 0 || index >= files || index >= records) {
        throw Error("Pair " + std::to_string(k) + " names file " + std::to_string(index) +
                    " of a run with " + std::to_string(files) + " files");
      }
    }
  }
}

void AppendFloat(std::string& out, float value) {
  // The shortest text of a float is far below 32 characters, so the conversion cannot run out of
  // room. to_chars writes no terminating zero, hence the append up to result.ptr, and it ignores
  // the locale, so the decimal sign is always a point.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

std::string FormatLines(const std::vector<std::string>& list_lines) {
  std::string out;
  for (const std::string& line : list_lines) {
    out += line;
    out += '\n';
  }
  return out;
}

// The name of the decision covering a pair, as the decisions file writes it; null for none.
const char* DecidedName(std::uint8_t decided) {
  switch (decided) {
    case kDecidedNotDuplicate: return "not-duplicate";
    case kDecidedKeepAll: return "keep-all";
    default: return nullptr;
  }
}

// Each name here needs its branch in TsvColumn, whose last return would otherwise print the limit
// under the new name.
constexpr std::string_view kTsvColumns[] = {"verdict",  "difference", "limit",   "rule",
                                            "content1", "content2",   "pixels1", "pixels2"};

// The digest list may be shorter than the file list. A file beyond its end gets an empty entry,
// which prints as an empty TSV field or a JSON null.
FileDigests DigestsOf(const WorkingSets& sets, std::int32_t file) {
  const auto i = static_cast<std::size_t>(file);
  return i < sets.digests.size() ? sets.digests[i] : FileDigests{};
}

std::string HexOrEmpty(const std::optional<Digest128>& digest) {
  return digest ? DigestHex(*digest) : std::string();
}

// One extra TSV field of pair `row`; an unknown value is an empty field.
std::string TsvColumn(std::string_view column, const WorkingSets& sets, const Settings& settings,
                      std::size_t row) {
  const PairEntry& pair = sets.pairs[row];
  const auto index = static_cast<int>(row);
  if (column == "rule")
    return EscapeTabField(BetterFileRuleOfRow(sets, settings, index).value_or(""));
  if (column == "content1") return HexOrEmpty(DigestsOf(sets, pair.first).content);
  if (column == "content2") return HexOrEmpty(DigestsOf(sets, pair.second).content);
  if (column == "pixels1") return HexOrEmpty(DigestsOf(sets, pair.first).pixels);
  if (column == "pixels2") return HexOrEmpty(DigestsOf(sets, pair.second).pixels);
  // Worked out only once the rule and digest columns are ruled out, since those do not need it.
  const PairVerdict verdict = VerdictOfPair(sets, settings, pair);
  if (column == "verdict") return std::string(VerdictKey(verdict.kind));
  if (column == "difference") {
    // Tests whether a difference is present, not its value: a difference of 0 prints as "0", a
    // missing one as an empty field.
    return verdict.difference ? std::to_string(*verdict.difference) : std::string();
  }
  // Reached for "limit", and for any name no branch above has taken.
  return std::to_string(verdict.limit);
}

std::string FormatTsv(const WorkingSets& sets, const OutputOptions& options) {
  std::string out;
  for (std::size_t row = 0; row < sets.pairs.size(); ++row) {
    const PairEntry& pair = sets.pairs[row];
    const WorkingFile& first = sets.files[pair.first];
    const WorkingFile& second = sets.files[pair.second];
    out += TsvField(first.path);
    out += '\t';
    out += TsvField(second.path);
    out += '\t';
    AppendFloat(out, first.Rating());
    out += '\t';
    AppendFloat(out, second.Rating());
    // Without settings the requested columns are left out altogether, not written as empty fields.
    if (options.settings != nullptr) {
      for (const std::string& column : options.columns) {
        out += '\t';
        out += TsvColumn(column, sets, *options.settings, row);
      }
    }
    // Comes after the optional columns, so the decision is the last field of the row however many
    // columns were asked for.
    if (options.with_decided) {
      const char* decided = DecidedName(pair.decided);
      out += '\t';
      out += decided != nullptr ? decided : "-";
    }
    out += '\n';
  }
  return out;
}

// Writes its own leading comma, so the object must already hold a member when this is called.
void AppendJsonDigest(std::string& out, std::string_view key,
                      const std::optional<Digest128>& digest) {
  out += ',';
  AppendJsonKey(out, key);
  if (digest) {
    AppendJsonString(out, DigestHex(*digest));
  } else {
    out += "null";
  }
}

void AppendJsonFile(std::string& out, const WorkingSets& sets, std::int32_t index,
                    bool with_digests) {
  // The dimensions and the size come from the fingerprint record, the path and the rating from the
  // working file; the shared index ties the two together.
  const CompactRecord& record = *sets.fingerprints[index];
  out += '{';
  AppendJsonKey(out, "path");
  AppendJsonString(out, sets.files[index].path);
  out += ',';
  AppendJsonKey(out, "width");
  AppendJsonInteger(out, record.Width);
  out += ',';
  AppendJsonKey(out, "height");
  AppendJsonInteger(out, record.Height);
  out += ',';
  AppendJsonKey(out, "size");
  AppendJsonInteger(out, record.FileSize);
  out += ',';
  AppendJsonKey(out, "rating");
  AppendJsonFloat(out, sets.files[index].Rating());
  if (with_digests) {
    const FileDigests digests = DigestsOf(sets, index);
    AppendJsonDigest(out, "content_digest", digests.content);
    AppendJsonDigest(out, "pixel_digest", digests.pixels);
  }
  out += '}';
}

// Continues an object that is already open: it starts with a comma and leaves the closing brace to
// FormatJson.
void AppendJsonVerdict(std::string& out, const WorkingSets& sets, const Settings& settings,
                       std::size_t row) {
  const PairEntry& pair = sets.pairs[row];
  const PairVerdict verdict = VerdictOfPair(sets, settings, pair);
  out += ',';
  AppendJsonKey(out, "verdict");
  AppendJsonString(out, VerdictKey(verdict.kind));
  out += ',';
  AppendJsonKey(out, "difference");
  if (verdict.difference) {
    AppendJsonInteger(out, *verdict.difference);
  } else {
    out += "null";
  }
  out += ',';
  AppendJsonKey(out, "limit");
  AppendJsonInteger(out, verdict.limit);
  out += ',';
  AppendJsonKey(out, "reasons");
  out += '[';
  std::vector<std::string> reasons = VerdictReasons(sets, pair, verdict);
  // Added after the verdict's own reasons, so the better file entry is always the last one and the
  // array is never empty.
  reasons.push_back("better file: " +
                    BetterFileRuleOfRow(sets, settings, static_cast<int>(row)).value_or(""));
  for (std::size_t k = 0; k < reasons.size(); ++k) {
    if (k > 0) out += ',';
    AppendJsonString(out, reasons[k]);
  }
  out += ']';
}

// The tolerances a pair needed, as an array of their names: empty for a pair the default test
// found.
void AppendJsonTolerance(std::string& out, std::uint8_t flags) {
  // Names appear in the order of kToleranceFlags, whatever the flags value. A bit that is not in
  // that table is not printed.
  out += '[';
  bool first = true;
  for (const ToleranceFlag flag : kToleranceFlags) {
    if ((flags & flag) == 0) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, ToleranceName(flag));
  }
  out += ']';
}

// The commas are placed by hand, so each optional member brings its own in front. With 3 files and
// no pairs the result is {"files":3,"pairs":[]} and a line end.
std::string FormatJson(const WorkingSets& sets, const OutputOptions& options) {
  const bool with_verdicts = options.settings != nullptr;
  std::string out = "{";
  AppendJsonKey(out, "files");
  // Counts the whole working list, including files that occur in no pair.
  AppendJsonInteger(out, static_cast<std::int64_t>(sets.files.size()));
  out += ',';
  AppendJsonKey(out, "pairs");
  out += '[';
  for (std::size_t k = 0; k < sets.pairs.size(); ++k) {
    if (k > 0) out += ',';
    out += '{';
    AppendJsonKey(out, "first");
    AppendJsonFile(out, sets, sets.pairs[k].first, with_verdicts);
    out += ',';
    AppendJsonKey(out, "second");
    AppendJsonFile(out, sets, sets.pairs[k].second, with_verdicts);
    if (options.with_tolerance) {
      out += ',';
      AppendJsonKey(out, "tolerance");
      AppendJsonTolerance(out, sets.pairs[k].tolerance);
    }
    if (with_verdicts) AppendJsonVerdict(out, sets, *options.settings, k);
    if (options.with_decided) {
      out += ',';
      AppendJsonKey(out, "decided");
      const char* decided = DecidedName(sets.pairs[k].decided);
      if (decided != nullptr) {
        AppendJsonString(out, decided);
      } else {
        out += "null";
      }
    }
    // Keepers are matched to pairs by position, so they must have been chosen from this same pair
    // list, after any filtering. An empty vector writes no keeper, and a shorter one leaves the
    // later pairs without.
    if (k < options.keepers.size()) {
      out += ',';
      AppendJsonKey(out, "keeper");
      AppendJsonString(out, options.keepers[k].kept == 0 ? "first" : "second");
      out += ',';
      AppendJsonKey(out, "keeper_rule");
      AppendJsonString(out, options.keepers[k].reason);
    }
    out += '}';
  }
  out += "]}\n";
  return out;
}

}  // namespace

std::string TsvField(const std::string& path) { return EscapeTabField(path); }

// The short form leaves settings null, so its output has no verdicts, digests, decisions or
// keepers.
std::string FormatResults(OutputFormat format, const WorkingSets& sets, bool with_tolerance) {
  OutputOptions options;
  options.with_tolerance = with_tolerance;
  return FormatResults(format, sets, options);
}

std::string FormatResults(OutputFormat format, const WorkingSets& sets,
                          const OutputOptions& options) {
  // Runs for the lines format too, so a bad pair is an error in every format.
  CheckPairs(sets);
  switch (format) {
    case OutputFormat::kTsv: return FormatTsv(sets, options);
    case OutputFormat::kJson: return FormatJson(sets, options);
    case OutputFormat::kLines: break;
  }
  // The rows are printed as they stand; none of the options affects them.
  return FormatLines(sets.rows.Texts());
}

OutputOptions OutputOptionsOf(const CommandLine& line, const Settings& settings) {
  OutputOptions options;
  options.with_tolerance = settings.TolerantMatching;
  // Keeps a pointer, not a copy: the settings must outlive the returned options, and a later
  // change to them shows in the output.
  options.settings = &settings;
  options.columns = line.columns;
  options.with_decided = line.show_decided;
  return options;
}

void KeepOnlyAskedVerdicts(const CommandLine& line, RunObserver& observer, WorkingSets& sets,
                           const Settings& settings) {
  // Without this return an all-false choice would be passed on, as if no verdict were wanted.
  if (line.only.empty()) return;
  VerdictChoice chosen{};
  for (const std::string& key : line.only) {
    // A key that names no verdict is skipped, and a repeated key just sets the same slot again.
    if (const std::optional<VerdictKind> kind = VerdictOfKey(key)) {
      chosen[static_cast<std::size_t>(*kind)] = true;
    }
  }
  KeepChosenVerdicts(observer, sets, settings, chosen);
}

bool IsTsvColumn(std::string_view name) {
  return std::find(std::begin(kTsvColumns), std::end(kTsvColumns), name) != std::end(kTsvColumns);
}

}  // namespace duovex::cli
