// The sorted index over the record list: lookup, insertion, sorting, automatic saving and
// optimisation.

#include <algorithm>

#include "core/error.h"
#include "core/path_order.h"
#include "db/database.h"
#include "db/database_lock.h"
#include "db/file_size.h"

namespace duovex {
namespace {

constexpr std::int64_t kRefreshEveryMs = 500;

// Refresh at most once per 100 entries unless more than 500 ms have passed.
bool RefreshDue(std::int64_t counter, std::int64_t& last_refresh) {
  const std::int64_t now = Status::TickMs();
  if (counter % 100 != 0 && now - last_refresh <= kRefreshEveryMs) return false;
  last_refresh = now;
  return true;
}

}  // namespace

bool IsStorablePath(std::string_view path) {
  return path.find_first_of("\r\n") == std::string_view::npos;
}

Database::Database(std::string data_folder) : data_folder_(std::move(data_folder)) {}

Database::~Database() = default;

int Database::FindInDatabase(std::string_view path) const {
  int low = 0;
  int high = static_cast<int>(
      std::min<std::int64_t>(last_sorted_, static_cast<std::int64_t>(index_.size()) - 1));
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = CompareOrdinal(path, index_[static_cast<std::size_t>(middle)].FilePath);
    if (order < 0) {
      high = middle - 1;
    } else if (order > 0) {
      low = middle + 1;
    } else {
      return middle;
    }
  }
  return -1;
}

void Database::SortIndexByName(int first, int last) {
  first = std::max(first, 0);
  last = std::min<std::int64_t>(last, static_cast<std::int64_t>(index_.size()) - 1);
  if (last - first < 1) return;
  changed_ = true;
  ++index_generation_;
  // An introsort rather than a plain quicksort: the same order for distinct names, and no
  // quadratic case or deep recursion whatever order the paths arrive in. Equal names may
  // stand in either order; lookups return one of them.
  std::sort(index_.begin() + first, index_.begin() + last + 1,
            [](const TDBasePair& a, const TDBasePair& b) {
              return CompareOrdinal(a.FilePath, b.FilePath) < 0;
            });
}

RecordPtr Database::AppendRecord(const std::string& path, FingerprintRecord record,
                                 std::optional<FileStamp> stamp, const FileDigests& digests) {
  auto stored = std::make_shared<CompactRecord>(record);
  if (!IsStorablePath(path)) return stored;
  changed_ = true;
  records_.push_back(stored);
  stamps_.resize(records_.size() - 1);
  stamps_.emplace_back(stamp);
  digests_.resize(records_.size() - 1);
  digests_.emplace_back(digests);
  index_.push_back({path, static_cast<std::int32_t>(records_.size() - 1)});
  return stored;
}

RecordPtr Database::ReplaceRecord(int position, FingerprintRecord record,
                                  std::optional<FileStamp> stamp, const FileDigests& digests) {
  const auto slot_index = static_cast<std::size_t>(index_.at(position).RecordIndex);
  RecordPtr& slot = records_.at(slot_index);
  changed_ = true;
  // A new object rather than an overwrite: the old one stays valid for anyone still sharing it.
  slot = std::make_shared<CompactRecord>(record);
  if (stamps_.size() <= slot_index) stamps_.resize(slot_index + 1);
  stamps_[slot_index] = stamp;
  if (digests_.size() <= slot_index) digests_.resize(slot_index + 1);
  digests_[slot_index] = digests;
  return slot;
}

const RecordPtr& Database::RecordOf(int position) const {
  return records_.at(static_cast<std::size_t>(index_.at(position).RecordIndex));
}

std::optional<FileStamp> Database::StampOf(int position) const {
  const auto slot_index = static_cast<std::size_t>(index_.at(position).RecordIndex);
  if (slot_index >= stamps_.size()) return std::nullopt;
  return stamps_[slot_index];
}

void Database::SetStamp(int position, const FileStamp& stamp) {
  const auto slot_index = static_cast<std::size_t>(index_.at(position).RecordIndex);
  if (slot_index >= records_.size()) return;
  if (stamps_.size() <= slot_index) stamps_.resize(slot_index + 1);
  if (stamps_[slot_index] == stamp) return;
  stamps_[slot_index] = stamp;
  changed_ = true;
}

FileDigests Database::DigestsOf(int position) const {
  const auto slot_index = static_cast<std::size_t>(index_.at(position).RecordIndex);
  if (slot_index >= digests_.size()) return {};
  return digests_[slot_index];
}

void Database::AddDigests(int position, const FileDigests& digests) {
  const auto slot_index = static_cast<std::size_t>(index_.at(position).RecordIndex);
  if (slot_index >= records_.size()) return;
  if (digests_.size() <= slot_index) digests_.resize(slot_index + 1);
  const FileDigests stored = digests_[slot_index];
  const FileDigests merged{.content = digests.content ? digests.content : stored.content,
                           .pixels = digests.pixels ? digests.pixels : stored.pixels};
  if (merged == stored) return;
  digests_[slot_index] = merged;
  changed_ = true;
}

bool Database::IsKnownRefusal(std::string_view path, const FileState& state, bool cut_fields,
                              bool extra_formats) const {
  const auto found = refusals_.find(path);
  return found != refusals_.end() && found->second.Holds(state, cut_fields, extra_formats);
}

void Database::RememberRefusal(const std::string& path, const RefusedStamp& refused) {
  const auto [at, added] = refusals_.try_emplace(path, refused);
  if (!added) {
    if (at->second == refused) return;
    at->second = refused;
  }
  changed_ = true;
}

void Database::ForgetRefusal(std::string_view path) {
  const auto found = refusals_.find(path);
  if (found == refusals_.end()) return;
  refusals_.erase(found);
  changed_ = true;
}

std::int64_t Database::TailMeasure() const {
  return static_cast<std::int64_t>(index_.size()) - last_sorted_;
}

RecordPtr Database::AddToDatabase(const std::string& path, const FingerprintRecord& record) {
  const int position = FindInDatabase(path);
  if (position != -1) return RecordOf(position);
  return AppendRecord(path, record);
}

void Database::AutoSaveDatabase(Status& status) {
  status.StartStep(Step::kAutoSavingDatabase);
  status.ProcessMessages();
  // Nothing new, and the files hold the lists as they are: the save would rewrite the same
  // bytes.
  if (TailMeasure() == 1 && !NeedsSave()) return;
  SortIndexByName(0, static_cast<int>(index_.size()) - 1);
  last_sorted_ = static_cast<std::int32_t>(index_.size()) - 1;
  ++index_generation_;
  SaveDatabase();
}

void Database::OptimizeDatabase(Status& status) {
  if (records_.empty()) return;
  // Entries added since the last sort (a results file loaded outside a run) are sorted in
  // first: the pass below checks them like the rest, and the prefix it saves is really sorted.
  if (TailMeasure() > 1) {
    SortIndexByName(0, static_cast<int>(index_.size()) - 1);
    last_sorted_ = static_cast<std::int32_t>(index_.size()) - 1;
    ++index_generation_;
  }
  const int last = last_sorted_;
  status.SetProgress(0);
  status.SetMaximum(2 * last);
  std::int64_t last_refresh = Status::TickMs();

  // First pass: mark the entries of files that are gone, from the end as the refreshes count.
  std::vector<bool> keep(index_.size(), true);
  for (int j = last; j >= 0; --j) {
    if (RefreshDue(j, last_refresh)) {
      status.SetProgress(last - j);
      status.ProcessMessages();
    }
    if (!FileMayExist(index_[static_cast<std::size_t>(j)].FilePath)) {
      keep[static_cast<std::size_t>(j)] = false;
    }
  }
  std::vector<TDBasePair> survivors;
  survivors.reserve(index_.size());
  for (std::size_t k = 0; k < index_.size(); ++k) {
    if (keep[k]) survivors.push_back(std::move(index_[k]));
  }
  index_ = std::move(survivors);
  ++index_generation_;
  std::erase_if(refusals_, [](const auto& refused) { return !FileMayExist(refused.first); });

  // Second pass: renumber, so that entry i and record i belong together. Records dropped here
  // live on for as long as the run's fingerprint list still shares them.
  const int n = static_cast<int>(index_.size());
  status.SetMaximum(2 * n + 1);
  status.SetProgress(n);
  std::vector<RecordPtr> renumbered(static_cast<std::size_t>(n));
  std::vector<StampSlot> restamped(static_cast<std::size_t>(n));
  std::vector<DigestSlot> redigested(static_cast<std::size_t>(n));
  stamps_.resize(records_.size());
  digests_.resize(records_.size());
  for (int i = 0; i < n; ++i) {
    if (RefreshDue(i, last_refresh)) {
      status.SetProgress(n + i + 1);
      status.ProcessMessages();
    }
    TDBasePair& entry = index_[static_cast<std::size_t>(i)];
    const auto from = static_cast<std::size_t>(entry.RecordIndex);
    renumbered[static_cast<std::size_t>(i)] = std::move(records_[from]);
    restamped[static_cast<std::size_t>(i)] = stamps_[from];
    redigested[static_cast<std::size_t>(i)] = digests_[from];
    entry.RecordIndex = i;
  }
  records_ = std::move(renumbered);
  stamps_ = std::move(restamped);
  digests_ = std::move(redigested);
  last_sorted_ = n - 1;
  ++index_generation_;
  SaveDatabase();
  status.SetMaximum(100);
  status.SetProgress(100);
}

}  // namespace duovex
