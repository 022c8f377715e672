#include "db/loading_phase.h"

#include <time.h>

#include <new>
#include <optional>

#include "core/bitmap.h"
#include "core/error.h"
#include "db/file_size.h"
#include "image/fingerprint.h"
#include "image/image_loader.h"

namespace duovex {
namespace {

constexpr std::int64_t kRefreshEveryMs = 500;

// A file changed this recently could change again within the file system's time resolution
// without its time moving; its stamp is not trusted until it has been still for longer.
constexpr std::int64_t kSettleNs = 2'000'000'000;

std::int64_t CurrentTimeNs() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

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

FileStamp MakeStamp(const FileState& state, bool cut_fields, std::int64_t now_ns) {
  const bool settled = state.mtime_ns < now_ns - kSettleNs;
  return FileStamp{.size = state.size,
                   .mtime_ns = settled ? state.mtime_ns : kUntrustedTime,
                   .cut_fields = cut_fields};
}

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

std::optional<FileStamp> StampOfFile(const std::optional<FileState>& state, bool cut_fields) {
  if (!state) return std::nullopt;
  return MakeStamp(*state, cut_fields, CurrentTimeNs());
}

void ProcessFile(Status& status, WorkingSets& sets, Database& database, const Settings& settings,
                 int position) {
  const std::string& path = sets.files.at(static_cast<std::size_t>(position)).path;
  const int known = database.FindInDatabase(path);
  // Taken before any decoding: a file that changes while it is decoded keeps the older time
  // in its stamp and is fingerprinted again at the next run.
  const std::optional<FileState> state = QueryFileState(path);
  if (known == -1) {
    const FingerprintRecord record = FingerprintFile(status.toolkit(), path, settings.CutsBorders(),
                                                     settings.ExtraFormats);
    sets.fingerprints.push_back(
        database.AppendRecord(path, record, StampOfFile(state, settings.CutsBorders())));
    return;
  }
  const RecordPtr& stored = database.RecordOf(known);
  if (const std::optional<FileStamp> stamp = database.StampOf(known)) {
    // The stamp says what the record was made from: reuse it in either mode when the file
    // and the setting are still the same. Another time with an equal size is a rewrite in
    // place, and its old fingerprint would be a wrong result.
    if (state && *stamp == FileStamp{state->size, state->mtime_ns, settings.CutsBorders()}) {
      sets.fingerprints.push_back(stored);
      return;
    }
  } else {
    // A record without stamp (a database of an older version, or one taken from a results
    // file): reused on the size alone, and only when border cutting made it. The stored size
    // is widened with its sign: a file of 2 GiB or more never matches, and a stored -1
    // matches a file that is still missing.
    const std::int64_t size = state ? state->size : -1;
    if (size == static_cast<std::int64_t>(stored->FileSize) &&
        stored->CropState == kCropStateDone && settings.CutsBorders()) {
      if (state) database.SetStamp(known, *StampOfFile(state, true));
      sets.fingerprints.push_back(stored);
      return;
    }
  }
  const FingerprintRecord record = FingerprintFile(status.toolkit(), path, settings.CutsBorders(),
                                                   settings.ExtraFormats);
  sets.fingerprints.push_back(
      database.ReplaceRecord(known, record, StampOfFile(state, settings.CutsBorders())));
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
