/*
 * Keeps added records in memory only: opening, loading, saving and sorting do nothing, and a
 * lookup reports -1 even for a path that was added.
 */
#include "db/database.h"

namespace duovex {

// Placeholder until the database lands: an in-memory database that never touches the files.
Database::Database(std::string data_folder) : data_folder_(std::move(data_folder)) {}
Database::~Database() = default;
void Database::OpenDatabase() {}
void Database::CloseDatabase() {}
void Database::CreateEmptyDatabase() {}
void Database::LoadDatabase() {}
void Database::SaveDatabase() {}
int Database::FindInDatabase(std::string_view) const { return -1; }
void Database::SortIndexByName(int, int) {}
RecordPtr Database::AddToDatabase(const std::string& path, const FingerprintRecord& record) {
  records_.push_back(std::make_shared<FingerprintRecord>(record));
  // The record goes in first, so its slot is the new size minus one: the third record gets index
  // 2.
  index_.push_back({path, static_cast<std::int32_t>(records_.size() - 1)});
  return records_.back();
}
void Database::AutoSaveDatabase(Status&) {}
void Database::OptimizeDatabase(Status&) {}

}  // namespace duovex
