#include "app/database_size.h"

#include "core/regular_file.h"
#include "db/database.h"
#include "results/file_size_text.h"

namespace duovex {

std::int64_t DatabaseSizeBytes(const std::string& data_folder) {
  std::int64_t total = 0;
  for (const char* name : {kIndexFileName, kRecordsFileName, kNamesFileName}) {
    total += RegularFileSize(data_folder + name).value_or(0);
  }
  return total;
}

void ShowDatabaseSize(Toolkit& toolkit, const std::string& data_folder) {
  toolkit.SetText(Control::Label54,
                  "DataBase Size: " + FormatFileSize(DatabaseSizeBytes(data_folder)));
}

}  // namespace duovex
