#include "db/loading_phase.h"

#include <ctime>
#include <deque>
#include <new>
#include <optional>

#include "core/bitmap.h"
#include "core/error.h"
#include "db/file_size.h"
#include "db/fingerprint_workers.h"
#include "image/fingerprint_file.h"
#include "image/pixel_budget.h"

namespace duovex {
namespace {

constexpr std::int64_t kRefreshEveryMs = 500;

// A file changed this recently could change again within the file system's time resolution
// without its time moving; its stamp is not trusted until it has been still for longer.
constexpr std::int64_t kSettleNs = 2'000'000'000;

// How far the window thread reads ahead of its commits: files handed to the workers per
// worker, and files looked at in all (most of which a warm run reuses without decoding).
constexpr std::size_t kJobsPerWorker = 2;
constexpr std::size_t kMaxLookAhead = 4096;

std::int64_t CurrentTimeNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Refresh(Status& status, int done, const std::string& path) {
  status.Advance(done, path);
  status.ProcessMessages();
}

std::optional<FileStamp> StampOfFile(const std::optional<FileState>& state, bool cut_fields) {
  if (!state) return std::nullopt;
  return MakeStamp(*state, cut_fields, CurrentTimeNs());
}

enum class Reuse { kNone, kStamped, kStampedWithoutChangeTime, kSizeOnly };

// Whether the stored record of the file at database position `known` still holds for a file
// in `state`.
Reuse ReuseOf(const Database& database, int known, const std::optional<FileState>& state,
              bool cut_fields) {
  if (known == -1) return Reuse::kNone;
  if (const std::optional<FileStamp> stamp = database.StampOf(known)) {
    // The stamp says what the record was made from: reuse it in either mode when the file
    // and the setting are still the same. Another time with an equal size is a rewrite in
    // place, and its old fingerprint would be a wrong result.
    if (!state || stamp->size != state->size || stamp->mtime_ns != state->mtime_ns ||
        stamp->cut_fields != cut_fields) {
      return Reuse::kNone;
    }
    // A stamp of the first companion version knew no change time; it holds as it did then and
    // takes the file's change time now.
    if (!stamp->KnowsChangeTime()) return Reuse::kStampedWithoutChangeTime;
    const bool same = stamp->ctime_ns == state->ctime_ns && stamp->inode == state->inode;
    return same ? Reuse::kStamped : Reuse::kNone;
  }
  // A record without stamp (a database of an older version, or one taken from a results
  // file): reused on the size alone, and only when border cutting made it. The stored size
  // is widened with its sign: a file of 2 GiB or more never matches, and a stored -1
  // matches a file that is still missing.
  const RecordPtr& stored = database.RecordOf(known);
  const std::int64_t size = state ? state->size : -1;
  const bool same = size == static_cast<std::int64_t>(stored->FileSize) &&
                    stored->CropState == kCropStateDone && cut_fields;
  return same ? Reuse::kSizeOnly : Reuse::kNone;
}

enum class Commit { kReused, kFingerprinted, kRefused };

// The one decision of the phase for the file at `position`, in `state` (taken before any
// decoding: a file that changes while it is decoded keeps the older time in its stamp and is
// fingerprinted again at the next run). `fingerprint` is asked only when nothing stored can be
// reused.
template <typename Fingerprint>
Commit CommitOrThrow(WorkingSets& sets, Database& database, const Settings& settings,
                     std::size_t position, const std::optional<FileState>& state,
                     Fingerprint& fingerprint) {
  const std::string& path = sets.files.at(position).path;
  const int known = database.FindInDatabase(path);
  switch (ReuseOf(database, known, state, settings.CutsBorders())) {
    case Reuse::kStamped:
      sets.fingerprints.push_back(database.RecordOf(known));
      sets.digests.push_back(database.DigestsOf(known));
      return Commit::kReused;
    case Reuse::kStampedWithoutChangeTime:
      if (state) database.SetStamp(known, *StampOfFile(state, settings.CutsBorders()));
      sets.fingerprints.push_back(database.RecordOf(known));
      sets.digests.push_back(database.DigestsOf(known));
      return Commit::kReused;
    case Reuse::kSizeOnly:
      // The size alone vouches for the record's grid, never for the file's bytes: its digests
      // stay unknown until the file is read again.
      if (state) database.SetStamp(known, *StampOfFile(state, settings.CutsBorders()));
      sets.fingerprints.push_back(database.RecordOf(known));
      sets.digests.emplace_back();
      return Commit::kReused;
    case Reuse::kNone: break;
  }
  const FingerprintOutcome outcome = fingerprint();
  if (!outcome.ok()) return Commit::kRefused;
  const std::optional<FileStamp> stamp = StampOfFile(state, settings.CutsBorders());
  const FileDigests& digests = outcome.digests();
  sets.fingerprints.push_back(
      known == -1 ? database.AppendRecord(path, outcome.record(), stamp, digests)
                  : database.ReplaceRecord(known, outcome.record(), stamp, digests));
  sets.digests.push_back(digests);
  return Commit::kFingerprinted;
}

template <typename Fingerprint>
Commit CommitFile(WorkingSets& sets, Database& database, const Settings& settings,
                  std::size_t position, const std::optional<FileState>& state,
                  Fingerprint&& fingerprint) {
  // Only the engine's errors and a failed allocation drop the file; a stop request
  // (Cancelled) is no Error and passes through.
  try {
    return CommitOrThrow(sets, database, settings, position, state, fingerprint);
  } catch (const Error&) {
    return Commit::kRefused;
  } catch (const std::bad_alloc&) {
    return Commit::kRefused;
  }
}

FingerprintOptions OptionsOf(const Settings& settings, PixelBudget* budget = nullptr) {
  return {.cut_fields = settings.CutsBorders(),
          .extra_formats = settings.ExtraFormats,
          .raw_formats = settings.RawFormats,
          .pixel_budget = budget};
}

// What follows every file, committed or dropped: the interval save, and a chance for the
// window to answer (a Stop click among them) after each decode.
void AfterFile(Status& status, Database& database, const Settings& settings, Commit commit,
               LoadingCounts& counts) {
  switch (commit) {
    case Commit::kReused: ++counts.reused; break;
    case Commit::kFingerprinted: ++counts.fingerprinted; break;
    case Commit::kRefused: ++counts.failed; break;
  }
  if (settings.AllowAutoSaving && database.TailMeasure() >= settings.AutoSaveInterval) {
    database.AutoSaveDatabase(status);
  }
  if (commit != Commit::kReused) status.ProcessMessages();
  status.ThrowIfCancelled();
}

// The progress of the phase as the window shows it, refreshed at the first file, every
// hundredth file and at least twice a second. `done` counts the dropped files too.
class LoadingProgress {
 public:
  explicit LoadingProgress(Status& status) : status_(status) {}
  void Next(const std::string& path) {
    ++done_;
    const std::int64_t now = Status::TickMs();
    if (done_ % 100 == 0 || now - last_refresh_ > kRefreshEveryMs) {
      last_refresh_ = now;
      Refresh(status_, done_, path);
    }
  }

 private:
  Status& status_;
  int done_ = 0;
  std::int64_t last_refresh_ = 0;
};

void Drop(WorkingSets& sets, std::size_t position) {
  sets.files.erase(sets.files.begin() + static_cast<std::ptrdiff_t>(position));
}

// One file after the other on the window thread: the reference the workers are held to.
void LoadEachInTurn(Status& status, WorkingSets& sets, Database& database, const Settings& settings,
                    LoadingCounts& counts) {
  LoadingProgress progress(status);
  const FingerprintOptions options = OptionsOf(settings);
  Bitmap scratch;
  std::size_t position = 0;
  while (position < sets.files.size()) {
    const std::string path = sets.files[position].path;
    progress.Next(path);
    const Commit commit = CommitFile(sets, database, settings, position, QueryFileState(path),
                                     [&] { return FingerprintFile(path, options, scratch); });
    if (commit == Commit::kRefused) {
      Drop(sets, position);
    } else {
      ++position;
    }
    AfterFile(status, database, settings, commit, counts);
  }
}

// A file read ahead of its commit: its state, and its job when the database had nothing to
// reuse at the time it was looked at.
struct Ahead {
  std::optional<FileState> state;
  FingerprintWorkers::JobPtr job;
};

// The same decisions and commits in the same order, with the decoding done by `workers`
// ahead of the commits. A file whose stored record looked reusable when it was read ahead is
// decided again at its commit, like every other, and decoded then if that no longer holds.
void LoadEachWithWorkers(Status& status, WorkingSets& sets, Database& database,
                         const Settings& settings, int threads, LoadingCounts& counts) {
  LoadingProgress progress(status);
  PixelBudget budget(DefaultPixelBudgetBytes());
  const FingerprintOptions options = OptionsOf(settings, &budget);
  FingerprintWorkers workers(threads, options);
  const std::size_t max_jobs = kJobsPerWorker * static_cast<std::size_t>(threads);
  std::deque<Ahead> ahead;
  std::size_t jobs = 0;
  std::size_t position = 0;
  while (position < sets.files.size()) {
    while (jobs < max_jobs && ahead.size() < kMaxLookAhead &&
           position + ahead.size() < sets.files.size()) {
      const std::string& path = sets.files[position + ahead.size()].path;
      Ahead next{.state = QueryFileState(path), .job = nullptr};
      const int known = database.FindInDatabase(path);
      if (ReuseOf(database, known, next.state, settings.CutsBorders()) == Reuse::kNone) {
        next.job = workers.Submit(path);
        ++jobs;
      }
      ahead.push_back(std::move(next));
    }
    const Ahead head = std::move(ahead.front());
    ahead.pop_front();
    if (head.job) --jobs;
    const std::string path = sets.files[position].path;
    progress.Next(path);
    const Commit commit =
        CommitFile(sets, database, settings, position, head.state, [&]() -> FingerprintOutcome {
          if (!head.job) return FingerprintFile(path, options);
          return workers.Wait(head.job, [&] { status.ProcessMessages(); });
        });
    if (commit == Commit::kRefused) {
      Drop(sets, position);
    } else {
      ++position;
    }
    AfterFile(status, database, settings, commit, counts);
  }
}

}  // namespace

FileStamp MakeStamp(const FileState& state, bool cut_fields, std::int64_t now_ns) {
  // Only the modification time waits to settle: the change time moves with every write and
  // every change of times, and is kept at the file system's finest resolution.
  const bool settled = state.mtime_ns < now_ns - kSettleNs;
  return FileStamp{.size = state.size,
                   .mtime_ns = settled ? state.mtime_ns : kUntrustedTime,
                   .cut_fields = cut_fields,
                   .ctime_ns = state.ctime_ns,
                   .inode = state.inode};
}

LoadingCounts LoadFiles(Status& status, WorkingSets& sets, Database& database,
                        const Settings& settings) {
  LoadingCounts counts;
  const int total = static_cast<int>(sets.files.size());
  status.SetMaximum(total);
  status.Log(": Loading Files Started");
  try {
    const int threads = WorkerCount(settings.Threads);
    if (threads == 1) {
      LoadEachInTurn(status, sets, database, settings, counts);
    } else {
      LoadEachWithWorkers(status, sets, database, settings, threads, counts);
    }
  } catch (const Cancelled&) {
    // Keep the work of a stopped run: the files done so far are in the database files.
    database.AutoSaveDatabase(status);
    throw;
  }
  database.AutoSaveDatabase(status);
  status.Log(": Loading Files Completed");
  status.SetMaximum(100);
  status.SetProgress(100);
  return counts;
}

}  // namespace duovex
