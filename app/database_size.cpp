/*
 * Measures the database by adding the sizes of its three files on disk, read afresh on each call,
 * and passes the sum to the observer.
 */
#include "app/database_size.h"

#include "core/regular_file.h"
#include "db/database.h"

namespace duovex {

std::int64_t DatabaseSizeBytes(const std::string& data_folder) {
  std::int64_t total = 0;
  for (const char* name : {kIndexFileName, kRecordsFileName, kNamesFileName}) {
    total += RegularFileSize(data_folder + name).value_or(0);
  }
  return total;
}

void ReportDatabaseSize(RunObserver& observer, const std::string& data_folder) {
  observer.DatabaseSize(DatabaseSizeBytes(data_folder));
}

}  // namespace duovex
