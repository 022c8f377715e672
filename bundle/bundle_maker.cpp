/*
 * Turns a list of files into a bundle without a database. The list is first cut down to the files
 * below the root that belong to this shard, and a resumed run loads the entries an earlier one
 * left. Maker then stats each file and either reuses its earlier entry or hands it to worker
 * pools, which run ahead while the calling thread takes results from the front of a queue and
 * writes them, so entries keep the order of the list. A file that cannot be fingerprinted becomes
 * a line in the report, while a failure to write the bundle ends the run.
 */
#include "bundle/bundle_maker.h"

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "bundle/bundle_writer.h"
#include "bundle/volume_identity.h"
#include "collect/file_list_builder.h"
#include "core/error.h"
#include "core/working_sets.h"
#include "db/fingerprint_workers.h"
#include "db/loading_phase.h"
#include "db/record_stamps.h"
#include "image/pixel_budget.h"

namespace duovex {
namespace {

// A checkpoint at least this often, and after this many entries, whichever comes first: a
// killed run loses at most that much work.
constexpr std::int64_t kCheckpointMs = 2000;
constexpr std::uint64_t kCheckpointEntries = 1000;
// Files read ahead of the one written next (stat taken, handed to the workers).
constexpr std::size_t kMaxAhead = 4096;
constexpr int kJobsPerWorker = 2;

std::int64_t NowNs() {
  return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
}

// 2 s and 5 ns become 2000000005.
std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

struct Candidate {
  std::string path;      // as the file list has it
  std::string relative;  // below the root
};

// The files below the root that fall into the shard; the others are reported.
std::vector<Candidate> CandidatesOf(const BundleRequest& request, BundleReport& report) {
  std::vector<Candidate> candidates;
  // The closing slash keeps "/data/pics2/a" from passing as below "/data/pics". The root "/"
  // already ends in one, and a second would match no path.
  const std::string prefix = request.root == "/" ? "/" : request.root + "/";
  for (const std::string& file : request.files) {
    // Normalised as text before the prefix test, so "/data/pics/../x" is not taken for a file
    // below "/data/pics". Symbolic links are not resolved.
    const std::string absolute = std::filesystem::absolute(file).lexically_normal().string();
    std::string relative;
    if (absolute.size() > prefix.size() && absolute.compare(0, prefix.size(), prefix) == 0) {
      relative = absolute.substr(prefix.size());
    }
    // The root itself also ends up here, since it leaves nothing after the prefix.
    if (relative.empty() || !PathEscapeReason(relative).empty()) {
      report.problems.push_back(file + ": not below the root " + request.root + ", left out");
      continue;
    }
    // A file of another shard is dropped without a report line.
    if (InShard(relative, request.shard)) {
      candidates.push_back({.path = absolute, .relative = std::move(relative)});
    }
  }
  return candidates;
}

// The entries of an earlier run, by path: the finished bundle, else what a killed run left
// under the temporary name.
std::map<std::string, BundleEntry> EarlierEntries(const BundleRequest& request,
                                                  BundleReport& report) {
  std::map<std::string, BundleEntry> earlier;
  if (!request.resume) return earlier;
  std::string path = request.bundle_path;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) path = PartialBundlePath(request.bundle_path);
  if (!std::filesystem::exists(path, error)) return earlier;
  try {
    BundleContents contents = ReadBundle(path);
    // Entry paths are relative, so under another root the same path would name a different file.
    if (contents.root != request.root) {
      report.problems.push_back(path + ": made below " + contents.root + ", not " + request.root +
                                "; nothing resumed");
      return earlier;
    }
    for (BundleEntry& entry : contents.entries) {
      // The key is copied out first because the entry, path included, is moved in the same call.
      // Of two entries with one path the later stays.
      std::string key = entry.path;
      earlier.insert_or_assign(std::move(key), std::move(entry));
    }
  } catch (const Error& error_found) {
    // An unreadable bundle costs only the reuse: the map is still empty and each file is
    // fingerprinted again.
    report.problems.push_back(std::string(error_found.what()) + "; nothing resumed");
  }
  return earlier;
}

// One file on its way into the bundle.
struct Pending {
  // Points into the candidate list, which must neither change nor go away while files are queued.
  const Candidate* file = nullptr;
  // Left empty when the stat failed or the path is no regular file; no jobs exist then.
  std::optional<BundleEntry> entry;  // its stat taken; complete when resumed
  bool resumed = false;
  FingerprintWorkers::JobPtr plain;
  FingerprintWorkers::JobPtr cut;
};

class Maker {
 public:
  Maker(const BundleRequest& request, Status& status, BundleReport& report)
      : request_(request),
        status_(status),
        report_(report),
        budget_(DefaultPixelBudgetBytes()),
        threads_(WorkerCount(request.threads)),
        host_(HostName()) {
    // At least one of the two is true whatever the request says, so there is always a pool.
    // Complete relies on this when it picks a refusal to report.
    const bool plain = request.both_modes || !request.cut_fields;
    const bool cut = request.both_modes || request.cut_fields;
    if (plain) {
      plain_workers_ = std::make_unique<FingerprintWorkers>(
          threads_, FingerprintOptions{.cut_fields = false,
                                       .extra_formats = request.extra_formats,
                                       .pixel_budget = &budget_});
    }
    if (cut) {
      cut_workers_ = std::make_unique<FingerprintWorkers>(
          threads_, FingerprintOptions{.cut_fields = true,
                                       .extra_formats = request.extra_formats,
                                       .pixel_budget = &budget_});
    }
  }

  void Run(const std::vector<Candidate>& files, std::map<std::string, BundleEntry>& earlier) {
    BundleWriter writer(request_.bundle_path, request_.root);
    std::deque<Pending> ahead;
    std::size_t next = 0;
    std::int64_t last_checkpoint = Status::TickMs();
    std::uint64_t since_checkpoint = 0;
    status_.SetMaximum(static_cast<int>(files.size()));
    int done = 0;
    while (!status_.CancelRequested()) {
      // Resumed files submit no jobs, so the job limit alone would not hold them back; kMaxAhead
      // bounds the queue in that case.
      while (next < files.size() && ahead.size() < kMaxAhead && Unfinished() < MaxUnfinished()) {
        ahead.push_back(Prepare(files[next++], earlier));
      }
      if (ahead.empty()) break;
      // Taken strictly from the front, even if a later file's jobs are done sooner.
      Pending head = std::move(ahead.front());
      ahead.pop_front();
      if (std::optional<BundleEntry> entry = Complete(head)) {
        writer.Append(*entry);
        if (head.resumed) ++report_.resumed;
        ++since_checkpoint;
      }
      status_.Advance(++done, head.file->path);
      status_.ProcessMessages();
      const std::int64_t now = Status::TickMs();
      // The time is tested after left-out files too, so a stretch of refusals does not delay the
      // flush of entries already appended.
      if (since_checkpoint >= kCheckpointEntries || now - last_checkpoint >= kCheckpointMs) {
        writer.Checkpoint();
        since_checkpoint = 0;
        last_checkpoint = now;
      }
    }
    // Read once, so that the report and the bundle's end mark agree even if a stop request comes
    // in between.
    report_.stopped = status_.CancelRequested();
    report_.written = writer.entries();
    // Runs after a stop as well: the partial bundle gets its final name, where a resumed run looks
    // first. The shard flag keeps an import from dropping the records of the other shards.
    writer.Finish(!report_.stopped, request_.shard.count > 1);
  }

 private:
  int Unfinished() const {
    return (plain_workers_ ? plain_workers_->Unfinished() : 0) +
           (cut_workers_ ? cut_workers_->Unfinished() : 0);
  }
  // With 8 threads and both modes this is 2 * 8 * 2 = 32 jobs. The limit is tested before a file
  // is prepared, and a file may add two jobs, so 31 can become 33.
  int MaxUnfinished() const {
    return kJobsPerWorker * threads_ * ((plain_workers_ ? 1 : 0) + (cut_workers_ ? 1 : 0));
  }

  // The file's stat, then either its earlier entry (unchanged, with every record asked for)
  // or its jobs.
  Pending Prepare(const Candidate& file, std::map<std::string, BundleEntry>& earlier) {
    Pending pending;
    pending.file = &file;
    // The stat comes before the workers read the file. If it is rewritten in between, the entry
    // carries the older times and an import sees a mismatch instead of accepting it.
    struct stat state {};
    if (::stat(file.path.c_str(), &state) != 0 || !S_ISREG(state.st_mode)) return pending;
    BundleEntry entry;
    entry.host = host_;
    entry.volume = volumes_.Of(state.st_dev);
    entry.path = file.relative;
    entry.size = state.st_size;
    entry.ctime_ns = Nanoseconds(state.st_ctim);
    entry.inode = state.st_ino;
    entry.mode = state.st_mode;
    // A time that may still move within the file system's resolution is never trusted: the
    // entry then matches no later state of the file, and an import or a resumed run takes it
    // as changed.
    const FileState file_state{.size = entry.size,
                               .mtime_ns = Nanoseconds(state.st_mtim),
                               .ctime_ns = entry.ctime_ns,
                               .inode = entry.inode};
    entry.mtime_ns = MakeStamp(file_state, false, NowNs()).mtime_ns;
    if (const auto found = earlier.find(file.relative); found != earlier.end()) {
      const BundleEntry& old = found->second;
      // Two untrusted times would compare equal, so that value is ruled out explicitly. Host and
      // volume count because an inode number means something only within its own file system.
      const bool same = old.size == entry.size && old.mtime_ns == entry.mtime_ns &&
                        old.ctime_ns == entry.ctime_ns && old.inode == entry.inode &&
                        old.mtime_ns != kUntrustedTime && old.host == entry.host &&
                        old.volume == entry.volume;
      // A pool stands for a record asked for. An earlier entry with just the plain record is
      // therefore done again, in both modes, when both are now wanted.
      const bool has_records =
          (!plain_workers_ || old.plain.has_value()) && (!cut_workers_ || old.cut.has_value());
      if (same && has_records) {
        // Copied, not moved, so a file listed twice finds its earlier entry both times.
        pending.entry = old;
        pending.resumed = true;
        return pending;
      }
    }
    pending.entry = std::move(entry);
    if (plain_workers_) pending.plain = plain_workers_->Submit(file.path);
    if (cut_workers_) pending.cut = cut_workers_->Submit(file.path);
    return pending;
  }

  // Empty means the mode was not asked for. An Error or a lack of memory becomes a refusal, so one
  // file's failure does not end the run, and messages are still processed during the wait.
  std::optional<FingerprintOutcome> Outcome(FingerprintWorkers* workers,
                                            const FingerprintWorkers::JobPtr& job) {
    if (!job) return std::nullopt;
    try {
      return workers->Wait(job, [this] { status_.ProcessMessages(); });
    } catch (const Error& error) {
      return FingerprintOutcome(Refusal{.kind = RefusalKind::kUnreadable, .message = error.what()});
    } catch (const std::bad_alloc&) {
      return FingerprintOutcome(
          Refusal{.kind = RefusalKind::kOutOfMemory, .message = "out of memory: " + pending_path_});
    }
  }

  std::optional<BundleEntry> Complete(Pending& pending) {
    if (!pending.entry) {
      report_.problems.push_back(pending.file->path + ": not a readable regular file, left out");
      return std::nullopt;
    }
    if (pending.resumed) return std::move(pending.entry);
    // Set before the waits, since Outcome names this file when memory runs out.
    pending_path_ = pending.file->path;
    const std::optional<FingerprintOutcome> plain = Outcome(plain_workers_.get(), pending.plain);
    const std::optional<FingerprintOutcome> cut = Outcome(cut_workers_.get(), pending.cut);
    BundleEntry& entry = *pending.entry;
    if (plain && plain->ok()) {
      entry.plain = plain->record();
      entry.digests = plain->digests();
    }
    if (cut && cut->ok()) {
      entry.cut = cut->record();
      // The plain run's digests take precedence; those of the cut run serve only when there is no
      // plain record. One record is enough to keep the entry.
      if (!entry.plain) entry.digests = cut->digests();
    }
    if (!entry.plain && !entry.cut) {
      // Reached when each mode that ran refused the file. With both, only the plain refusal is
      // reported; without a plain job, the cut outcome is sure to be set.
      const FingerprintOutcome& refused = plain ? *plain : *cut;
      report_.problems.push_back(refused.refusal().message);
      return std::nullopt;
    }
    return std::move(pending.entry);
  }

  const BundleRequest& request_;
  Status& status_;
  BundleReport& report_;
  // Declared before the pools, hence destroyed after them: both were given a pointer to it.
  PixelBudget budget_;
  int threads_;
  std::string host_;
  VolumeIdentities volumes_;
  std::unique_ptr<FingerprintWorkers> plain_workers_;
  std::unique_ptr<FingerprintWorkers> cut_workers_;
  std::string pending_path_;
};

}  // namespace

// A count of 0 or 1 means the whole list, which also keeps the modulo from dividing by zero. With
// 4 shards a hash of 17 gives 17 % 4 = 1, so the file belongs to index 1.
bool InShard(const std::string& relative_path, const Shard& shard) {
  if (shard.count <= 1) return true;
  return PathHash(relative_path) % shard.count == shard.index;
}

BundleReport MakeBundle(const BundleRequest& request, Status& status) {
  BundleReport report;
  const std::vector<Candidate> files = CandidatesOf(request, report);
  report.in_shard = files.size();
  // Must come before Run, whose writer deletes the temporary file that these entries may be read
  // from.
  std::map<std::string, BundleEntry> earlier = EarlierEntries(request, report);
  Maker maker(request, status, report);
  maker.Run(files, earlier);
  return report;
}

std::string BundleRoot(const std::string& folder) {
  // Normalising keeps a trailing slash: "/data/../pics/" becomes "/pics/" and the loop makes it
  // "/pics". The length test leaves "/" whole.
  std::string root = std::filesystem::absolute(folder).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::vector<std::string> CollectBundleFiles(Status& status, const std::string& folder,
                                            bool extra_formats) {
  WorkingSets sets;
  // As a new folder: a list without one collects nothing.
  FolderList fresh;
  fresh.Add(folder, true);
  MakeFileList(status, sets, FolderList(), fresh, FolderList(), extra_formats);
  std::vector<std::string> files;
  files.reserve(sets.files.size());
  for (const auto& file : sets.files) files.push_back(file.path);
  return files;
}

std::vector<std::string> ReadFileListFile(const std::string& path) {
  // Lines end at LF alone, and spaces stay part of the path. A CR before the LF stays too, and
  // CandidatesOf then leaves that path out.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError(errno, path, "Cannot open the file list");
  std::vector<std::string> files;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) files.push_back(std::move(line));
  }
  // Tells a read error from the normal end of the file, so a list cut short by one is not taken
  // for the whole.
  if (in.bad()) throw IoError(EIO, path, "Cannot read the file list");
  return files;
}

}  // namespace duovex
