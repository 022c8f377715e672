// duovex-cli fingerprint: the engine's fingerprint of each file, one JSON object per line, with
// no database involved.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/json_writer.h"
#include "cli/progress_line.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"
#include "core/error.h"
#include "core/status.h"
#include "image/fingerprint_file.h"
#include "image/image_file.h"
#include "image/image_kind.h"
#include "image/raw_decoder.h"

namespace duovex::cli {
namespace {

void AppendField(std::string& out, const char* key, std::int64_t value) {
  out += ',';
  AppendJsonKey(out, key);
  AppendJsonInteger(out, value);
}

void AppendCrop(std::string& out, const char* key, float value) {
  out += ',';
  AppendJsonKey(out, key);
  AppendJsonFloat(out, value);
}

// Which picture of a camera RAW file the fingerprint was taken from; empty for other files.
std::string RawSourceOf(const std::string& path, const FingerprintOptions& options) {
  if (!options.raw_formats || !IsRawExtension(path)) return {};
  try {
    return RawSourceName(InspectRaw(ReadImageFile(path), path).source);
  } catch (const Error&) {
    return {};  // the file changed since: the record stands without the word
  }
}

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

}  // namespace

int RunFingerprint(const CommandLine& line) {
  ProgressLine progress({.show_progress = false, .show_log = false});
  Status status(progress);
  const StopOnInterrupt stop(status);
  const FingerprintOptions options{.cut_fields = line.settings.cut_fields.value_or(false),
                                   .extra_formats = line.settings.extra_formats.value_or(false),
                                   .raw_formats = line.settings.raw_formats.value_or(false)};
  bool failed = false;
  for (const std::string& path : line.files) {
    if (stop.Interrupted()) return kExitStopped;
    const FingerprintOutcome outcome = FingerprintFile(path, options);
    if (outcome.ok()) {
      WriteStandardOutput(
          RecordLine(path, outcome.record(), options.cut_fields, RawSourceOf(path, options)));
    } else {
      WriteStandardOutput(ErrorLine(path, outcome.refusal().message));
      failed = true;
    }
  }
  if (stop.Interrupted()) return kExitStopped;
  return failed ? kExitError : kExitDone;
}

}  // namespace duovex::cli
