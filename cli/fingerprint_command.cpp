// duovex-cli fingerprint: the engine's fingerprint of each file, one JSON object per line, with
// no database involved.

#include <new>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/json_writer.h"
#include "cli/standard_output.h"
#include "cli/stop_signal.h"
#include "core/bitmap.h"
#include "core/error.h"
#include "core/status.h"
#include "cli/terminal_toolkit.h"
#include "db/file_size.h"
#include "image/fingerprint.h"
#include "image/image_loader.h"

namespace duovex::cli {
namespace {

// The loading phase's FingerprintFile, with errors that tell a user what is wrong with the file:
// a run drops a refused image without showing why, so that one throws the bare text "BUG!".
FingerprintRecord FingerprintImage(Toolkit& toolkit, const std::string& path, bool cut_fields,
                                   bool extra_formats) {
  Bitmap bitmap;
  LoadImageAsBitmap(path, bitmap, extra_formats);
  if (bitmap.Width() == 0 || bitmap.Height() == 0) {
    throw FormatError(extra_formats ? "Not an image file (bmp, gif, jpg, jpeg, ico, png, webp, "
                                      "tif, tiff, heic, heif, avif or jxl): " + path
                                    : "Not an image file (bmp, gif, jpg, jpeg or ico): " + path);
  }
  FingerprintRecord record;
  if (!ComputeFingerprint(toolkit, bitmap, cut_fields, record)) {
    throw FormatError("Image smaller than 10 pixels on a side: " + path);
  }
  record.FileSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(QueryFileSize(path)));
  return record;
}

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

std::string RecordLine(const std::string& path, const FingerprintRecord& record, bool cut_fields) {
  std::string out = "{";
  AppendJsonKey(out, "path");
  AppendJsonString(out, path);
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
  TerminalToolkit toolkit({.show_progress = false, .show_log = false});
  Status status(toolkit);
  const StopOnInterrupt stop(status);
  const bool cut_fields = line.settings.cut_fields.value_or(false);
  const bool extra_formats = line.settings.extra_formats.value_or(false);
  bool failed = false;
  for (const std::string& path : line.files) {
    if (stop.Interrupted()) return kExitStopped;
    std::string out;
    try {
      const FingerprintRecord record = FingerprintImage(toolkit, path, cut_fields, extra_formats);
      out = RecordLine(path, record, cut_fields);
    } catch (const Error& error) {
      out = ErrorLine(path, error.what());
      failed = true;
    } catch (const std::bad_alloc&) {
      out = ErrorLine(path, "Out of memory while decoding " + path);
      failed = true;
    }
    WriteStandardOutput(out);
  }
  if (stop.Interrupted()) return kExitStopped;
  return failed ? kExitError : kExitDone;
}

}  // namespace duovex::cli
