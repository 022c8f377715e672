#include "db/loading_phase.h"

#include <new>

#include "core/bitmap.h"
#include "core/error.h"
#include "db/file_size.h"
#include "image/fingerprint.h"
#include "image/image_loader.h"

namespace duovex {
namespace {

constexpr std::int64_t kRefreshEveryMs = 500;

void Refresh(Status& status, int done, int total, const std::string& path) {
  status.SetProgress(done);
  status.SetOperation(std::to_string(done) + " of " + std::to_string(total) + " Loading...  " +
                      path);
  const std::string percent = std::to_string(status.Percent());
  status.ReportProgressText(percent + "% Loading", percent + "%");
  status.ProcessMessages();
}

void LoadEach(Status& status, WorkingSets& sets, Database& database, const Settings& settings,
              int total) {
  int done = 0;
  std::size_t position = 0;
  std::int64_t last_refresh = 0;
  while (position < sets.files.size()) {
    ++done;
    const std::int64_t now = Status::TickMs();
    if (done % 100 == 0 || now - last_refresh > kRefreshEveryMs) {
      last_refresh = now;
      Refresh(status, done, total, sets.files[position].path);
    }
    bool failed = false;
    // Only the engine's errors and a decoder running out of memory drop the file; a stop
    // request (Cancelled) is no Error and passes through.
    try {
      ProcessFile(status, sets, database, settings, static_cast<int>(position));
    } catch (const Error&) {
      failed = true;
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    if (failed) {
      sets.files.erase(sets.files.begin() + static_cast<std::ptrdiff_t>(position));
    } else {
      ++position;
    }
    if (settings.AllowAutoSaving && database.TailMeasure() >= settings.AutoSaveInterval) {
      database.AutoSaveDatabase(status);
    }
    status.ThrowIfCancelled();
  }
}

}  // namespace

FingerprintRecord FingerprintFile(Toolkit& toolkit, const std::string& path, bool cut_fields,
                                  bool extra_formats) {
  FingerprintRecord record;
  {
    Bitmap bitmap;
    LoadImageAsBitmap(path, bitmap, extra_formats);
    if (!ComputeFingerprint(toolkit, bitmap, cut_fields, record)) throw Error("BUG!");
  }
  record.FileSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(QueryFileSize(path)));
  return record;
}

void ProcessFile(Status& status, WorkingSets& sets, Database& database, const Settings& settings,
                 int position) {
  const std::string& path = sets.files.at(static_cast<std::size_t>(position)).path;
  const int known = database.FindInDatabase(path);
  if (known == -1) {
    const FingerprintRecord record = FingerprintFile(status.toolkit(), path, settings.CutFields,
                                                     settings.ExtraFormats);
    sets.fingerprints.push_back(database.AppendRecord(path, record));
    return;
  }
  const RecordPtr& stored = database.RecordOf(known);
  // The stored size is widened with its sign: a file of 2 GiB or more never matches, and a
  // stored -1 matches a file that is still missing.
  const bool unchanged = QueryFileSize(path) == static_cast<std::int64_t>(stored->FileSize);
  if (unchanged && stored->CropState == kCropStateDone && settings.CutFields) {
    sets.fingerprints.push_back(stored);
    return;
  }
  const FingerprintRecord record = FingerprintFile(status.toolkit(), path, settings.CutFields,
                                                     settings.ExtraFormats);
  sets.fingerprints.push_back(database.ReplaceRecord(known, record));
}

void LoadFiles(Status& status, WorkingSets& sets, Database& database, const Settings& settings) {
  const int total = static_cast<int>(sets.files.size());
  status.SetMaximum(total);
  status.Log(": Loading Files Started");
  try {
    LoadEach(status, sets, database, settings, total);
  } catch (const Cancelled&) {
    // Keep the work of a stopped run: the files done so far are in the database files.
    database.AutoSaveDatabase(status);
    throw;
  }
  database.AutoSaveDatabase(status);
  status.Log(": Loading Files Completed");
  status.SetMaximum(100);
  status.SetProgress(100);
}

}  // namespace duovex
