// The three database files: creating, loading, saving, opening and closing.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "core/error.h"
#include "core/parallel_work.h"
#include "core/path_order.h"
#include "db/commit_recovery.h"
#include "db/commit_set.h"
#include "db/companion_file.h"
#include "db/database.h"
#include "db/database_lock.h"
#include "db/input_file.h"
#include "db/staged_file.h"

namespace duovex {
namespace {

constexpr std::size_t kChunkValues = 16 * 1024;   // index values read per block
constexpr std::size_t kChunkRecords = 16 * 1024;  // records held per allocation (6 MB)
constexpr std::size_t kReadRecords = 1024;        // stored records read at a time (1.2 MB)
// Records a thread of the start decodes at least: fewer are not worth a thread.
constexpr std::size_t kMinRecordsPerThread = 2048;

void PutLe32(std::uint8_t* out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t GetLe32(const std::uint8_t* in) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

void WriteLe32(StagedFile& file, std::int32_t value) {
  std::uint8_t bytes[4];
  PutLe32(bytes, value);
  file.Write(bytes, sizeof bytes);
}

// The most entries a companion of a database of `count` records is read with. It may hold
// more than the count (the database was optimised by a version that does not know it), but
// not without bound: its size must not decide how much memory a start takes.
std::uint64_t MaxStampEntries(std::size_t count) { return 2 * std::uint64_t{count} + 65536; }

// The largest companion of refused files a start reads: a bound of its own, for the same reason.
constexpr std::uint64_t kMaxRefusalsBytes = std::uint64_t{64} << 20;
// The largest companion of other machines' files a start reads (some 6 million entries).
constexpr std::uint64_t kMaxRemoteBytes = std::uint64_t{16} << 30;

// The path hash of every index entry, side by side: the companions tie their entries to
// records by it.
std::vector<std::uint64_t> PathHashes(const std::vector<TDBasePair>& index, ParallelWork& work) {
  std::vector<std::uint64_t> hashes(index.size());
  work.ForEachPart(index.size(), kMinRecordsPerThread, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) hashes[k] = PathHash(index[k].FilePath);
  });
  return hashes;
}

// The value of every record slot from a companion's entries (stamps, digests): an entry counts
// only for the record whose path and bytes it was written for. Entries stand in index order
// when this program wrote them; after a save by a version that does not know the companion
// they are looked up by path.
template <typename Entry, typename Value, typename ValueOf>
std::vector<Value> MatchEntries(const std::vector<TDBasePair>& index,
                                const std::vector<std::uint64_t>& hashes,
                                const std::vector<std::uint32_t>& record_crcs,
                                const std::optional<std::vector<Entry>>& entries,
                                ValueOf value_of) {
  std::vector<Value> values(record_crcs.size());
  if (!entries || entries->empty()) return values;
  std::unordered_map<std::uint64_t, std::size_t> by_path;  // built only when needed
  constexpr std::size_t kAmbiguous = SIZE_MAX;
  for (std::size_t k = 0; k < index.size(); ++k) {
    const std::uint64_t hash = hashes[k];
    const Entry* entry = nullptr;
    if (k < entries->size() && (*entries)[k].path_hash == hash) {
      entry = &(*entries)[k];
    } else {
      if (by_path.empty()) {
        for (std::size_t e = 0; e < entries->size(); ++e) {
          const auto [at, added] = by_path.try_emplace((*entries)[e].path_hash, e);
          if (!added) at->second = kAmbiguous;  // a duplicate name: trust neither
        }
      }
      const auto found = by_path.find(hash);
      if (found != by_path.end() && found->second != kAmbiguous) entry = &(*entries)[found->second];
    }
    const auto slot = static_cast<std::size_t>(index[k].RecordIndex);
    if (entry != nullptr && entry->record_crc == record_crcs[slot]) values[slot] = value_of(*entry);
  }
  return values;
}

// Device, inode, size and modification time of every member of the set, as one text.
std::string FilesMark(const std::string& folder) {
  std::string mark;
  for (const char* name : kCommitMemberNames) {
    struct stat info {};
    if (::stat((folder + name).c_str(), &info) != 0) {
      mark += "-;";
      continue;
    }
    mark += std::to_string(info.st_dev) + ',' + std::to_string(info.st_ino) + ',' +
            std::to_string(info.st_size) + ',' + std::to_string(info.st_mtim.tv_sec) + '.' +
            std::to_string(info.st_mtim.tv_nsec) + ';';
  }
  return mark;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

void Database::EnsureLocked() {
  if (!lock_) lock_ = std::make_unique<DatabaseLock>(data_folder_);
}

void Database::Reset() {
  index_.clear();
  ++index_generation_;
  records_.clear();
  stamps_.clear();
  digests_.clear();
  refusals_.clear();
  tolerant_.Clear();
  remote_.clear();
  last_sorted_ = -1;
  changed_ = true;
}

bool Database::NeedsSave() const {
  return changed_ || saved_files_mark_.empty() || FilesMark(data_folder_) != saved_files_mark_;
}

void Database::MarkFilesSaved() {
  changed_ = false;
  saved_files_mark_ = FilesMark(data_folder_);
}

void Database::CreateEmptyDatabase() {
  EnsureLocked();
  CommitSet set(data_folder_, kCommitRecordName, steps_);
  WriteLe32(set.Add(kIndexFileName), -1);
  set.Add(kNamesFileName);
  set.Add(kRecordsFileName);
  const std::string no_stamps = FormatStamps({});
  set.Add(kStampsFileName).Write(no_stamps.data(), no_stamps.size());
  const std::string no_digests = FormatDigests({});
  set.Add(kDigestsFileName).Write(no_digests.data(), no_digests.size());
  set.Commit();
  if (index_.empty() && records_.empty()) {
    MarkFilesSaved();
  } else {
    changed_ = true;
  }
}

void Database::LoadDatabase() {
  InputFile index_file(data_folder_ + kIndexFileName);
  std::uint8_t head[4];
  index_file.ReadExact(head, sizeof head);
  const std::int32_t last = GetLe32(head);
  if (last < -1) throw FormatError(index_file.path() + " holds a negative count");
  const std::int64_t count = std::int64_t{last} + 1;

  // The count comes from an untrusted file: every file must be long enough for it before
  // anything is allocated from it, so memory stays bounded by what is really on the disk.
  InputFile names_file(data_folder_ + kNamesFileName);
  InputFile records_file(data_folder_ + kRecordsFileName);
  if (index_file.size() < 4 * (count + 1)) {
    throw FormatError(index_file.path() + " is shorter than its count");
  }
  if (records_file.size() < static_cast<std::int64_t>(kRecordSize) * count) {
    throw FormatError(records_file.path() + " is shorter than the count");
  }
  if (names_file.size() < count) {  // every line takes at least its line end
    throw FormatError(names_file.path() + " has fewer lines than the count");
  }
  const auto n = static_cast<std::size_t>(count);

  std::vector<TDBasePair> index;
  index.reserve(n);
  std::vector<bool> used(n, false);
  std::vector<std::uint8_t> block(4 * kChunkValues);
  while (index.size() < n) {
    const std::size_t take = std::min(kChunkValues, n - index.size());
    index_file.ReadExact(block.data(), 4 * take);
    for (std::size_t i = 0; i < take; ++i) {
      const std::int32_t record_index = GetLe32(block.data() + 4 * i);
      if (record_index < 0 || record_index >= count) {
        throw FormatError(index_file.path() + " names a record outside the records file");
      }
      if (used[static_cast<std::size_t>(record_index)]) {
        throw FormatError(index_file.path() + " names one record twice");
      }
      used[static_cast<std::size_t>(record_index)] = true;
      index.push_back({std::string(), record_index});
    }
  }

  LineReader names(names_file);
  for (TDBasePair& entry : index) {
    if (!names.ReadLine(entry.FilePath)) {
      throw FormatError(names_file.path() + " has fewer lines than the count");
    }
  }

  // Read in large blocks side by side, each thread its share of the file; the records of one
  // block live in one allocation (a record replaced later gets its own). The stored bytes pass
  // through a buffer: the CRC is taken of them, and what is kept is the compact form.
  std::vector<RecordPtr> records(n);
  std::vector<std::uint32_t> record_crcs(n);
  ParallelWork work(threads_);
  work.ForEachPart(n, kMinRecordsPerThread, [&](std::size_t begin, std::size_t end) {
    std::vector<std::uint8_t> stored_bytes;
    for (std::size_t first = begin; first < end; first += kChunkRecords) {
      const std::size_t take = std::min(kChunkRecords, end - first);
      const auto storage = std::make_shared<CompactRecord[]>(take);
      for (std::size_t part = 0; part < take; part += kReadRecords) {
        const std::size_t read = std::min(kReadRecords, take - part);
        stored_bytes.resize(kRecordSize * read);
        records_file.ReadExactAt(static_cast<std::int64_t>(kRecordSize * (first + part)),
                                 stored_bytes.data(), stored_bytes.size());
        for (std::size_t i = 0; i < read; ++i) {
          const std::span<const std::uint8_t, kRecordSize> stored(
              stored_bytes.data() + kRecordSize * i, kRecordSize);
          storage[part + i] = CompactRecord::ReadFrom(stored);
          records[first + part + i] = RecordPtr(storage, &storage[part + i]);
          record_crcs[first + part + i] = RecordCrc(stored);
        }
      }
    }
  });

  const std::vector<std::uint64_t> hashes = PathHashes(index, work);
  std::vector<StampSlot> stamps = MatchEntries<StampEntry, StampSlot>(
      index, hashes, record_crcs, ReadStamps(data_folder_ + kStampsFileName, MaxStampEntries(n)),
      [](const StampEntry& entry) { return entry.stamp; });
  std::vector<DigestSlot> digests = MatchEntries<DigestEntry, DigestSlot>(
      index, hashes, record_crcs, ReadDigests(data_folder_ + kDigestsFileName, MaxStampEntries(n)),
      [](const DigestEntry& entry) { return entry.digests; });

  index_ = std::move(index);
  ++index_generation_;
  records_ = std::move(records);
  stamps_ = std::move(stamps);
  digests_ = std::move(digests);
  refusals_ =
      ReadRefusals(data_folder_ + kRefusalsFileName, kMaxRefusalsBytes).value_or(RefusedFiles{});
  remote_ = ReadCompanionFile(data_folder_ + kRemoteFileName, kMaxRemoteBytes).value_or("");
  last_sorted_ = last;
  MarkFilesSaved();
  // Files in another order than a sort leaves them are sorted and saved at the next chance.
  changed_ =
      !std::is_sorted(index_.begin(), index_.end(), [](const TDBasePair& a, const TDBasePair& b) {
        return CompareOrdinal(a.FilePath, b.FilePath) < 0;
      });
}

void Database::SaveDatabase() {
  const std::int64_t count = std::int64_t{last_sorted_} + 1;
  if (count < 0 || count > static_cast<std::int64_t>(index_.size()) ||
      count > static_cast<std::int64_t>(records_.size())) {
    throw Error("Cannot save the database in " + data_folder_ +
                ": the sorted part is out of range");
  }
  const auto n = static_cast<std::size_t>(count);
  for (std::size_t k = 0; k < n; ++k) {
    // A file that the next start would reject must never replace a good one.
    if (index_[k].RecordIndex < 0 || index_[k].RecordIndex >= count) {
      throw Error("Cannot save the database in " + data_folder_ +
                  ": an entry of the sorted part refers to an unsaved record");
    }
  }
  EnsureLocked();
  CommitSet set(data_folder_, kCommitRecordName, steps_);

  StagedFile& index = set.Add(kIndexFileName);
  WriteLe32(index, last_sorted_);
  for (std::size_t k = 0; k < n; ++k) WriteLe32(index, index_[k].RecordIndex);

  StagedFile& names = set.Add(kNamesFileName);
  for (std::size_t k = 0; k < n; ++k) {
    names.Write(index_[k].FilePath.data(), index_[k].FilePath.size());
    names.Write("\r\n", 2);
  }

  StagedFile& records = set.Add(kRecordsFileName);
  std::array<std::uint8_t, kRecordSize> bytes{};
  std::vector<std::uint32_t> record_crcs(n);
  for (std::size_t k = 0; k < n; ++k) {
    records_[k]->WriteTo(bytes);
    records.Write(bytes.data(), bytes.size());
    record_crcs[k] = RecordCrc(bytes);
  }

  std::vector<StampEntry> entries;
  for (std::size_t k = 0; k < n; ++k) {
    const auto slot = static_cast<std::size_t>(index_[k].RecordIndex);
    if (slot < stamps_.size() && stamps_[slot]) {
      entries.push_back({PathHash(index_[k].FilePath), record_crcs[slot], *stamps_[slot]});
    }
  }
  const std::string stamps = FormatStamps(entries);
  set.Add(kStampsFileName).Write(stamps.data(), stamps.size());

  std::vector<DigestEntry> digest_entries;
  for (std::size_t k = 0; k < n; ++k) {
    const auto slot = static_cast<std::size_t>(index_[k].RecordIndex);
    if (slot < digests_.size() && digests_[slot].AnyKnown()) {
      digest_entries.push_back({PathHash(index_[k].FilePath), record_crcs[slot], digests_[slot]});
    }
  }
  const std::string digests = FormatDigests(digest_entries);
  set.Add(kDigestsFileName).Write(digests.data(), digests.size());
  // Written once there is a refusal to keep, and from then on at every save.
  if (!refusals_.empty() || Exists(data_folder_ + kRefusalsFileName)) {
    const std::string refusals = FormatRefusals(refusals_);
    set.Add(kRefusalsFileName).Write(refusals.data(), refusals.size());
  }
  StageTolerantRecords(set, n, record_crcs);
  // The same for other machines' files: a database that never imported them keeps its files.
  if (!remote_.empty() || Exists(data_folder_ + kRemoteFileName)) {
    set.Add(kRemoteFileName).Write(remote_.data(), remote_.size());
  }
  set.Commit();
  MarkFilesSaved();
}

void Database::OpenDatabase() {
  // The lock comes first: a second process must stop before it creates or rewrites anything.
  EnsureLocked();
  Reset();
  RecoverCommit(data_folder_, kCommitRecordName, kCommitMemberNames, steps_);
  for (const char* name : kDatabaseFileNames) {
    if (!Exists(data_folder_ + name)) {
      CreateEmptyDatabase();
      break;
    }
  }
  try {
    LoadDatabase();
  } catch (const Error&) {
    Reset();
    CreateEmptyDatabase();
  } catch (const std::bad_alloc&) {
    Reset();
    CreateEmptyDatabase();
  }
  open_ = true;
}

void Database::CloseDatabase() {
  if (!open_) return;
  if (NeedsSave()) SaveDatabase();
  Reset();
  open_ = false;
  lock_.reset();
}

}  // namespace duovex
