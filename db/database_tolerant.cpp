// The tolerant records of the database: loading their companion, looking one up, keeping one,
// and staging them for a save.

#include <sys/stat.h>

#include "db/commit_set.h"
#include "db/database.h"
#include "db/staged_file.h"

namespace duovex {

void Database::LoadTolerantRecords() {
  // As for the stamps: the companion may hold more entries than there are records, not
  // without bound.
  tolerant_.Load(data_folder_ + kTolerantFileName, 2 * std::uint64_t{records_.size()} + 65536);
}

RecordPtr Database::TolerantRecordOf(int position) const {
  const RecordPtr& own = RecordOf(position);
  if (!own) return nullptr;
  return tolerant_.Find(index_.at(static_cast<std::size_t>(position)).FilePath, *own,
                        StampOf(position));
}

RecordPtr Database::SetTolerantRecord(int position, const FingerprintRecord& record) {
  const RecordPtr& own = RecordOf(position);
  const std::optional<FileStamp> stamp = StampOf(position);
  if (!own) return std::make_shared<CompactRecord>(record);
  if (stamp) changed_ = true;
  return tolerant_.Put(index_.at(static_cast<std::size_t>(position)).FilePath, *own, stamp, record);
}

void Database::StageTolerantRecords(CommitSet& set, std::size_t count,
                                    const std::vector<std::uint32_t>& record_crcs) const {
  if (!tolerant_.loaded()) return;
  std::vector<TolerantEntry> entries;
  for (std::size_t k = 0; k < count; ++k) {
    const auto slot = static_cast<std::size_t>(index_[k].RecordIndex);
    if (slot >= stamps_.size() || !stamps_[slot] || !records_[slot]) continue;
    if (std::optional<TolerantEntry> entry = tolerant_.EntryFor(
            PathHash(index_[k].FilePath), *records_[slot], record_crcs[slot], *stamps_[slot])) {
      entries.push_back(*entry);
    }
  }
  struct stat info {};
  const std::string path = data_folder_ + kTolerantFileName;
  // Written once there is a record to keep, and from then on at every save that loaded it.
  if (entries.empty() && ::stat(path.c_str(), &info) != 0) return;
  const std::string bytes = FormatTolerantEntries(entries);
  set.Add(kTolerantFileName).Write(bytes.data(), bytes.size());
}

}  // namespace duovex
