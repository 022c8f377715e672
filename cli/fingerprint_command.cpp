// duovex-cli fingerprint: the engine's fingerprint of each file, one JSON object per line, with
// no database involved.

#include "bundle/bundle_maker.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/json_writer.h"
#include "cli/progress_line.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"
#include "core/error.h"
#include "core/settings.h"
#include "core/status.h"
#include "image/fingerprint_file.h"
#include "image/image_file.h"
#include "image/image_kind.h"
#include "image/raw_decoder.h"

#include <algorithm>
#include <cstdio>

namespace duovex::cli {
namespace {

// Writes its comma first, so the object must already hold a member; RecordLine puts the path there
// before any call.
void AppendField(std::string& out, const char* key, std::int64_t value) {
  out += ',';
  AppendJsonKey(out, key);
  AppendJsonInteger(out, value);
}

// The same as AppendField for the fractional crop values, which an integer would cut off.
void AppendCrop(std::string& out, const char* key, float value) {
  out += ',';
  AppendJsonKey(out, key);
  AppendJsonFloat(out, value);
}

// Which picture of a camera RAW file the fingerprint was taken from; empty for other files.
std::string RawSourceOf(const std::string& path, const FingerprintOptions& options) {
  // The option is tested along with the extension: with raw_formats off, no file is read a second
  // time here.
  if (!options.raw_formats || !IsRawExtension(path)) return {};
  try {
    // The fingerprint record doesn't carry the source, so the file is read and inspected again
    // after it was fingerprinted.
    return RawSourceName(InspectRaw(ReadImageFile(path), path).source);
  } catch (const Error&) {
    return {};  // the file changed since: the record stands without the word
  }
}

// The key names and their order are output that scripts may read. "source" is left out altogether
// when raw_source is empty, rather than written as an empty string.
std::string RecordLine(const std::string& path, const FingerprintRecord& record, bool cut_fields,
                       const std::string& raw_source) {
  std::string out = "{";
  AppendJsonKey(out, "path");
  AppendJsonString(out, path);
  if (!raw_source.empty()) {
    out += ',';
    AppendJsonKey(out, "source");
    AppendJsonString(out, raw_source);
  }
  AppendField(out, "Height", record.Height);
  AppendField(out, "Width", record.Width);
  AppendField(out, "FileSize", record.FileSize);
  AppendField(out, "MeanBlue", record.MeanBlue);
  AppendField(out, "MeanGreen", record.MeanGreen);
  AppendField(out, "MeanRed", record.MeanRed);
  out += ',';
  AppendJsonKey(out, "Cells");
  out += '[';
  for (std::size_t i = 0; i < record.Cells.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonInteger(out, record.Cells[i]);
  }
  out += ']';
  // Without cut_fields the five crop keys are absent, not zero, so a reader can tell "not
  // computed" from a crop of 0.
  if (cut_fields) {
    AppendCrop(out, "CropTop", record.CropTop);
    AppendCrop(out, "CropBottom", record.CropBottom);
    AppendCrop(out, "CropLeft", record.CropLeft);
    AppendCrop(out, "CropRight", record.CropRight);
    AppendField(out, "CropState", record.CropState);
  }
  out += "}\n";
  return out;
}

// Shares the "path" key with RecordLine; the "error" key marks the line as a failure.
std::string ErrorLine(const std::string& path, const std::string& text) {
  std::string out = "{";
  AppendJsonKey(out, "path");
  AppendJsonString(out, path);
  out += ',';
  AppendJsonKey(out, "error");
  AppendJsonString(out, text);
  out += "}\n";
  return out;
}

void ReportProblems(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
}

// fingerprint --bundle: the engine writes the bundle; the counts go to standard output.
int RunBundle(const CommandLine& line) {
  // Progress and log display are both off, but Status needs a ProgressLine to be built on.
  ProgressLine progress({.show_progress = false, .show_log = false});
  Status status(progress);
  // Must stay alive until MakeBundle returns: it ties Ctrl-C to status, through which the engine
  // learns of the stop.
  const StopOnInterrupt stop(status);
  const bool extra_formats = line.settings.extra_formats.value_or(false);
  // The root is --root if given, else the current folder with --list, else the first operand.
  // files.front() is read only without --list, so with a list the operands may be empty. The
  // thread count is clamped while still 64 bits wide and narrowed afterwards: -3 becomes 0,
  // 5000000000 becomes kMaxThreads, and an unset value becomes 0.
  const BundleRequest request{
      .bundle_path = *line.bundle,
      .root = BundleRoot(line.root   ? *line.root
                         : line.list ? "."
                                     : line.files.front()),
      .files = line.list
                   ? ReadFileListFile(*line.list)
                   : CollectBundleFiles(status, BundleRoot(line.files.front()), extra_formats),
      .shard = {.index = line.shard_index, .count = line.shard_count},
      .resume = line.resume,
      .cut_fields = line.settings.cut_fields.value_or(false),
      .both_modes = line.both_modes,
      .extra_formats = extra_formats,
      .threads = static_cast<int>(
          std::clamp<std::int64_t>(line.settings.threads.value_or(0), 0, kMaxThreads))};
  const BundleReport report = MakeBundle(request, status);
  // Problems go to standard error and don't change the exit status.
  ReportProblems(report.problems);
  // Printed before the test for a stop, so an interrupted run reports its counts too.
  WriteStandardOutput("Files in shard: " + std::to_string(report.in_shard) +
                      "\nEntries written: " + std::to_string(report.written) +
                      "\nTaken from the earlier run: " + std::to_string(report.resumed) + "\n");
  if (report.stopped) {
    std::fprintf(stderr, "Stopped: %s holds the entries so far; --resume continues it\n",
                 request.bundle_path.c_str());
    return kExitStopped;
  }
  // Files that are no pictures are left out as a scan leaves them out: not a failure.
  return kExitDone;
}

}  // namespace

// With --bundle the operand is a folder and the work goes to RunBundle; the loop below takes the
// operands as single files and prints as it goes.
int RunFingerprint(const CommandLine& line) {
  if (line.bundle) return RunBundle(line);
  ProgressLine progress({.show_progress = false, .show_log = false});
  Status status(progress);
  const StopOnInterrupt stop(status);
  const FingerprintOptions options{.cut_fields = line.settings.cut_fields.value_or(false),
                                   .extra_formats = line.settings.extra_formats.value_or(false),
                                   .raw_formats = line.settings.raw_formats.value_or(false)};
  // Remembers a refused file while the loop goes on: one bad file among ten still gives nine
  // records, one error line and exit status 1.
  bool failed = false;
  for (const std::string& path : line.files) {
    // Checked between files, so lines already written stay whole.
    if (stop.Interrupted()) return kExitStopped;
    const FingerprintOutcome outcome = FingerprintFile(path, options);
    if (outcome.ok()) {
      // options.cut_fields is passed on so that the crop keys appear exactly when the engine was
      // asked for them.
      WriteStandardOutput(
          RecordLine(path, outcome.record(), options.cut_fields, RawSourceOf(path, options)));
    } else {
      // The refusal goes to standard output like a record, so each file handled has one line
      // there, in the order of the operands.
      WriteStandardOutput(ErrorLine(path, outcome.refusal().message));
      failed = true;
    }
  }
  // Catches a Ctrl-C that came during the last file, after the loop's final check. A stop outranks
  // a failure: the status is 130 even if a file was refused.
  if (stop.Interrupted()) return kExitStopped;
  return failed ? kExitError : kExitDone;
}

}  // namespace duovex::cli
