// The three database files: creating, loading, saving, opening and closing.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <new>
#include <string>

#include "core/error.h"
#include "db/commit_recovery.h"
#include "db/commit_set.h"
#include "db/database.h"
#include "db/database_lock.h"
#include "db/input_file.h"
#include "db/staged_file.h"

namespace duovex {
namespace {

constexpr std::size_t kChunkValues = 16 * 1024;  // index values read per block
constexpr std::size_t kChunkRecords = 256;       // records read per block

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
  records_.clear();
  last_sorted_ = -1;
}

void Database::CreateEmptyDatabase() {
  EnsureLocked();
  CommitSet set(data_folder_, kCommitRecordName, steps_);
  WriteLe32(set.Add(kIndexFileName), -1);
  set.Add(kNamesFileName);
  set.Add(kRecordsFileName);
  set.Commit();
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

  std::vector<RecordPtr> records;
  records.reserve(n);
  block.resize(kRecordSize * kChunkRecords);
  while (records.size() < n) {
    const std::size_t take = std::min(kChunkRecords, n - records.size());
    records_file.ReadExact(block.data(), kRecordSize * take);
    for (std::size_t i = 0; i < take; ++i) {
      const std::span<const std::uint8_t, kRecordSize> bytes(block.data() + kRecordSize * i,
                                                             kRecordSize);
      records.push_back(std::make_shared<FingerprintRecord>(FingerprintRecord::ReadFrom(bytes)));
    }
  }

  index_ = std::move(index);
  records_ = std::move(records);
  last_sorted_ = last;
}

void Database::SaveDatabase() {
  const std::int64_t count = std::int64_t{last_sorted_} + 1;
  if (count < 0 || count > static_cast<std::int64_t>(index_.size()) ||
      count > static_cast<std::int64_t>(records_.size())) {
    throw Error("Cannot save the database in " + data_folder_ + ": the sorted part is out of range");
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
  for (std::size_t k = 0; k < n; ++k) {
    records_[k]->WriteTo(bytes);
    records.Write(bytes.data(), bytes.size());
  }
  set.Commit();
}

void Database::OpenDatabase() {
  // The lock comes first: a second process must stop before it creates or rewrites anything.
  EnsureLocked();
  Reset();
  RecoverCommit(data_folder_, kCommitRecordName, kDatabaseFileNames, steps_);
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
  SaveDatabase();
  Reset();
  open_ = false;
  lock_.reset();
}

}  // namespace duovex
