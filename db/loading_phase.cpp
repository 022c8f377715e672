#include "db/loading_phase.h"

#include <ctime>
#include <deque>
#include <new>
#include <optional>
#include <utility>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/parallel_work.h"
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

// How far the window thread reads ahead of the file it decides: files handed to the workers and
// not yet done, per worker, and files looked at in all (decoded ones waiting for their turn, and
// those a warm run reuses without decoding).
constexpr std::size_t kJobsPerWorker = 2;
constexpr std::size_t kMaxLookAhead = 4096;
// Files looked at (their states, their database positions) in one block, and at least per
// thread of it.
constexpr std::size_t kLookBlock = 2048;
constexpr std::size_t kMinLooksPerThread = 256;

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

// kReusedAndDecoded: the record was reused, the file decoded for its tolerant record alone.
enum class FileFate { kReused, kReusedAndDecoded, kFingerprinted, kRefused };

// A refusal that the same bytes would meet again: the file is no picture, or a damaged or too
// small one. A file that could not be read or ran out of memory may do better next time.
bool IsLastingRefusal(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::kNotAnImage:
    case RefusalKind::kUndecodable:
    case RefusalKind::kTooSmall: return true;
    case RefusalKind::kUnreadable:
    case RefusalKind::kOutOfMemory: return false;
  }
  return false;
}

// The file was refused before and has not changed since: it is refused again without a read.
bool KnownRefusal(const Database& database, std::string_view path,
                  const std::optional<FileState>& state, const Settings& settings) {
  return state &&
         database.IsKnownRefusal(path, *state, settings.CutsBorders(), settings.ExtraFormats);
}

// What the phase learns of a file before deciding it: its state (taken before any decoding: a
// file that changes while it is decoded keeps the older time in its stamp and is fingerprinted
// again at the next run) and its database position (FindInDatabase).
struct LookedAt {
  std::optional<FileState> state;
  int known = -1;
};

// The tolerant record of a file whose own record is reused: the one kept with it, or one made
// now, which costs a decode (`fingerprint`, whose own record is left aside: the stored one
// stays as the run without tolerant matching keeps it). Null when the file cannot give one:
// the file stays in the run as it would without tolerant matching.
template <typename Fingerprint>
RecordPtr ReusedTolerantRecord(Database& database, int known, Fingerprint& fingerprint,
                               bool& decoded) {
  if (RecordPtr kept = database.TolerantRecordOf(known)) return kept;
  decoded = true;
  try {
    const FingerprintOutcome outcome = fingerprint();
    if (!outcome.ok() || !outcome.tolerant_record()) return nullptr;
    return database.SetTolerantRecord(known, *outcome.tolerant_record());
  } catch (const Error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The one decision of the phase for the file at `position`. `fingerprint` is asked only when
// nothing stored can be reused (with tolerant matching: nor the tolerant record).
template <typename Fingerprint>
FileFate DecideOrThrow(WorkingSets& sets, Database& database, const Settings& settings,
                       std::size_t position, const LookedAt& looked, Fingerprint& fingerprint) {
  const std::string& path = sets.files.at(position).path;
  const std::optional<FileState>& state = looked.state;
  const int known = looked.known;
  const Reuse reuse = ReuseOf(database, known, state, settings.CutsBorders());
  switch (reuse) {
    case Reuse::kStamped: break;
    case Reuse::kStampedWithoutChangeTime:
    case Reuse::kSizeOnly:
      if (state) database.SetStamp(known, *StampOfFile(state, settings.CutsBorders()));
      break;
    case Reuse::kNone: break;
  }
  if (reuse != Reuse::kNone) {
    // After the stamp: the tolerant record is kept with the stamp the record has from now on.
    bool decoded = false;
    if (settings.TolerantMatching) {
      sets.tolerant_records.push_back(ReusedTolerantRecord(database, known, fingerprint, decoded));
    }
    sets.fingerprints.push_back(database.RecordOf(known));
    // The size alone vouches for the record's grid, never for the file's bytes: its digests
    // stay unknown until the file is read again.
    if (reuse == Reuse::kSizeOnly) {
      sets.digests.emplace_back();
    } else {
      sets.digests.push_back(database.DigestsOf(known));
    }
    return decoded ? FileFate::kReusedAndDecoded : FileFate::kReused;
  }
  if (KnownRefusal(database, path, state, settings)) return FileFate::kRefused;
  const FingerprintOutcome outcome = fingerprint();
  if (!outcome.ok()) {
    if (state && IsLastingRefusal(outcome.refusal().kind)) {
      database.RememberRefusal(path, {.stamp = *StampOfFile(state, settings.CutsBorders()),
                                      .extra_formats = settings.ExtraFormats});
    } else {
      database.ForgetRefusal(path);
    }
    return FileFate::kRefused;
  }
  database.ForgetRefusal(path);
  const std::optional<FileStamp> stamp = StampOfFile(state, settings.CutsBorders());
  const FileDigests& digests = outcome.digests();
  const bool appended = known == -1;
  sets.fingerprints.push_back(
      appended ? database.AppendRecord(path, outcome.record(), stamp, digests)
               : database.ReplaceRecord(known, outcome.record(), stamp, digests));
  sets.digests.push_back(digests);
  if (settings.TolerantMatching) {
    const std::optional<FingerprintRecord>& tolerant = outcome.tolerant_record();
    // An appended record stands last in the index, unless its path cannot be stored.
    const int stored_at = !appended ? known
                          : IsStorablePath(path)
                              ? static_cast<int>(std::as_const(database).index().size()) - 1
                              : -1;
    if (!tolerant) {
      sets.tolerant_records.emplace_back();
    } else if (stored_at == -1) {
      sets.tolerant_records.push_back(std::make_shared<CompactRecord>(*tolerant));
    } else {
      sets.tolerant_records.push_back(database.SetTolerantRecord(stored_at, *tolerant));
    }
  }
  return FileFate::kFingerprinted;
}

template <typename Fingerprint>
FileFate DecideFile(WorkingSets& sets, Database& database, const Settings& settings,
                    std::size_t position, const LookedAt& looked, Fingerprint&& fingerprint) {
  // Only the engine's errors and a failed allocation drop the file; a stop request
  // (Cancelled) is no Error and passes through.
  try {
    return DecideOrThrow(sets, database, settings, position, looked, fingerprint);
  } catch (const Error&) {
    return FileFate::kRefused;
  } catch (const std::bad_alloc&) {
    return FileFate::kRefused;
  }
}

FingerprintOptions OptionsOf(const Settings& settings, PixelBudget* budget = nullptr) {
  return {.cut_fields = settings.CutsBorders(),
          .extra_formats = settings.ExtraFormats,
          .raw_formats = settings.RawFormats,
          .tolerant_record = settings.TolerantMatching,
          .pixel_budget = budget};
}

// What follows every file, kept or dropped: the interval save, and a chance for the
// window to answer (a Stop click among them) after each decode.
void AfterFile(Status& status, Database& database, const Settings& settings, FileFate fate,
               LoadingCounts& counts) {
  switch (fate) {
    case FileFate::kReused: ++counts.reused; break;
    case FileFate::kReusedAndDecoded:
      ++counts.reused;
      ++counts.decoded_for_tolerant;
      break;
    case FileFate::kFingerprinted: ++counts.fingerprinted; break;
    case FileFate::kRefused: ++counts.failed; break;
  }
  if (settings.AllowAutoSaving && database.TailMeasure() >= settings.AutoSaveInterval) {
    database.AutoSaveDatabase(status);
  }
  if (fate != FileFate::kReused) status.ProcessMessages();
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
    const LookedAt looked{.state = QueryFileState(path), .known = database.FindInDatabase(path)};
    const FileFate fate = DecideFile(sets, database, settings, position, looked,
                                     [&] { return FingerprintFile(path, options, scratch); });
    if (fate == FileFate::kRefused) {
      Drop(sets, position);
    } else {
      ++position;
    }
    AfterFile(status, database, settings, fate, counts);
  }
}

// A file read ahead of its turn: what was learnt of it, under which index generation, whether
// the database had nothing to reuse at the time, and its job once handed to the workers.
struct Ahead {
  LookedAt looked;
  std::uint64_t generation = 0;
  bool wants_decoding = false;
  FingerprintWorkers::JobPtr job;
};

// The files at `first` on, looked at side by side: their states and database positions, which
// neither change the database nor depend on one another.
std::vector<Ahead> LookAt(const WorkingSets& sets, const Database& database,
                          const Settings& settings, std::size_t first, std::size_t count,
                          ParallelWork& work) {
  std::vector<Ahead> looked(count);
  work.ForEachPart(count, kMinLooksPerThread, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const std::string& path = sets.files[first + i].path;
      Ahead& next = looked[i];
      next.looked = {.state = QueryFileState(path), .known = database.FindInDatabase(path)};
      next.generation = database.index_generation();
      const Reuse reuse =
          ReuseOf(database, next.looked.known, next.looked.state, settings.CutsBorders());
      // A reused record without its tolerant record still needs a decode for that one. The
      // stamp a kSizeOnly record is about to get matches no kept tolerant record either.
      next.wants_decoding =
          reuse == Reuse::kNone
              ? !KnownRefusal(database, path, next.looked.state, settings)
              : settings.TolerantMatching && !database.TolerantRecordOf(next.looked.known);
    }
  });
  return looked;
}

// The same decisions in the same order, with the files looked at in blocks on every thread and
// the decoding done by `workers` ahead of their turn. A file whose stored record looked
// reusable when it was read ahead is decided again in its turn, like every other, and decoded
// then if that no longer holds; a position looked up before a sort moved the index is looked
// up again. While the next file to decide is still decoding, the files behind it keep going to
// the workers as theirs finish: a large picture at the head holds up the decisions, not the
// other workers.
void LoadEachWithWorkers(Status& status, WorkingSets& sets, Database& database,
                         const Settings& settings, int threads, LoadingCounts& counts) {
  LoadingProgress progress(status);
  PixelBudget budget(DefaultPixelBudgetBytes());
  const FingerprintOptions options = OptionsOf(settings, &budget);
  FingerprintWorkers workers(threads, options);
  // The look-ups have a pool of their own, so they never wait behind a long decode.
  ParallelWork looking(threads);
  const int max_unfinished = static_cast<int>(kJobsPerWorker) * threads;
  std::deque<Ahead> ahead;  // the files from `position` on, the next to decide first
  std::size_t handed = 0;   // of `ahead`, those already offered to the workers
  std::size_t position = 0;
  // Looks at the next block of files when there is room for one; false when there is none.
  const auto look_further = [&] {
    const std::size_t first = position + ahead.size();
    const std::size_t left = sets.files.size() - first;
    if (left == 0 ||
        (!ahead.empty() && kMaxLookAhead - ahead.size() < std::min(kLookBlock, left))) {
      return false;
    }
    for (Ahead& next :
         LookAt(sets, database, settings, first, std::min(kLookBlock, left), looking)) {
      ahead.push_back(std::move(next));
    }
    return true;
  };
  const auto hand_over = [&] {
    int unfinished = workers.Unfinished();
    for (; handed < ahead.size() && unfinished < max_unfinished; ++handed) {
      Ahead& next = ahead[handed];
      if (!next.wants_decoding) continue;
      next.job = workers.Submit(sets.files[position + handed].path);
      ++unfinished;
    }
  };
  const auto answer = [&] { status.ProcessMessages(); };
  while (position < sets.files.size()) {
    if (handed == ahead.size()) look_further();
    hand_over();
    if (handed == 0 && ahead.front().wants_decoding) {  // every worker busy with files behind it
      ahead.front().job = workers.Submit(sets.files[position].path);
      handed = 1;
    }
    if (const FingerprintWorkers::JobPtr job = ahead.front().job) {
      while (!workers.WaitUntilDoneOrBelow(job, max_unfinished, answer)) {
        if (handed == ahead.size() && !look_further()) break;
        hand_over();
      }
    }
    Ahead head = std::move(ahead.front());
    ahead.pop_front();
    if (handed > 0) --handed;
    const std::string path = sets.files[position].path;
    if (head.generation != database.index_generation()) {
      head.looked.known = database.FindInDatabase(path);
    }
    progress.Next(path);
    const FileFate fate =
        DecideFile(sets, database, settings, position, head.looked, [&]() -> FingerprintOutcome {
          if (!head.job) return FingerprintFile(path, options);
          return workers.Wait(head.job, answer);
        });
    if (fate == FileFate::kRefused) {
      Drop(sets, position);
    } else {
      ++position;
    }
    AfterFile(status, database, settings, fate, counts);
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
    if (settings.TolerantMatching) database.LoadTolerantRecords();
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
