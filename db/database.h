#pragma once
// The fingerprint database: index list (path -> record index), record list and the last sorted
// position, stored as Data/DBase.nmb, Data/DBase.lst and Data/DBase.idb.

#include <string>
#include <string_view>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/status.h"

namespace duovex {

struct TDBasePair {
  std::string FilePath;
  std::int32_t RecordIndex = 0;
};

class Database {
 public:
  // data_folder ends with a separator: "<executable folder>Data/".
  explicit Database(std::string data_folder);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void OpenDatabase();
  void CloseDatabase();
  void CreateEmptyDatabase();
  void LoadDatabase();
  void SaveDatabase();

  int FindInDatabase(std::string_view path) const;
  void SortIndexByName(int first, int last);
  RecordPtr AddToDatabase(const std::string& path, const FingerprintRecord& record);
  void AutoSaveDatabase(Status& status);
  void OptimizeDatabase(Status& status);

  const std::string& data_folder() const { return data_folder_; }
  std::vector<TDBasePair>& index() { return index_; }
  const std::vector<TDBasePair>& index() const { return index_; }
  std::vector<RecordPtr>& records() { return records_; }
  const std::vector<RecordPtr>& records() const { return records_; }
  std::int32_t last_sorted() const { return last_sorted_; }
  void set_last_sorted(std::int32_t value) { last_sorted_ = value; }

 private:
  std::string data_folder_;
  std::vector<TDBasePair> index_;
  std::vector<RecordPtr> records_;
  std::int32_t last_sorted_ = -1;
};

}  // namespace duovex
