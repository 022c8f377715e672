#include "app/database_size.h"

#include <sys/stat.h>

#include "results/file_size_text.h"

namespace duovex {

std::int64_t DatabaseSizeBytes(const std::string& data_folder) {
  std::int64_t total = 0;
  for (const char* name : {"DBase.nmb", "DBase.idb", "DBase.lst"}) {
    struct stat info {};
    const std::string path = data_folder + name;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) total += info.st_size;
  }
  return total;
}

void ShowDatabaseSize(Toolkit& toolkit, const std::string& data_folder) {
  toolkit.SetText(Control::Label54, "DataBase Size: " + FormatFileSize(DatabaseSizeBytes(data_folder)));
}

}  // namespace duovex
