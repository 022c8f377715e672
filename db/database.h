#pragma once
// The fingerprint database: index list (path -> record index), record list and the last sorted
// position, stored as Data/DBase.nmb, Data/DBase.lst and Data/DBase.idb.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/status.h"
#include "db/file_steps.h"

namespace duovex {

class DatabaseLock;

inline constexpr const char* kIndexFileName = "DBase.nmb";
inline constexpr const char* kNamesFileName = "DBase.lst";
inline constexpr const char* kRecordsFileName = "DBase.idb";
// The files that change together at every save, in the order they are written. A companion
// file joins the set by joining this list (and the save).
inline constexpr std::array<const char*, 3> kDatabaseFileNames = {kIndexFileName, kNamesFileName,
                                                                 kRecordsFileName};
// Present only while a save renames the files into place, or after a kill in the middle.
inline constexpr const char* kCommitRecordName = "DBase.commit";

struct TDBasePair {
  std::string FilePath;
  std::int32_t RecordIndex = 0;
  bool operator==(const TDBasePair&) const = default;
};

class Database {
 public:
  // data_folder ends with a separator: "<executable folder>Data/".
  explicit Database(std::string data_folder);
  // Releases the lock; saves nothing (CloseDatabase saves).
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // --- Files (database_files.cpp). Every write first takes the Data folder's exclusive lock,
  // which is then held until CloseDatabase; another process holding it makes the write throw
  // before any database file is touched. Saves replace the three files as one set (CommitSet):
  // a kill at any point leaves the old database or the new one.
  // Lock, finish or undo a save that a kill interrupted, then load; a damaged or partial
  // database resets to empty.
  void OpenDatabase();
  void CloseDatabase();  // save, empty the lists, release the lock; nothing if not open
  void CreateEmptyDatabase();
  // Reads the files as they stand; throws on any damage, leaving the lists untouched. Only
  // OpenDatabase, under the lock, may finish an interrupted save first.
  void LoadDatabase();
  void SaveDatabase();
  bool is_open() const { return open_; }
  // Told of every step the database files take on the disk (null: nobody). Not owned.
  void set_step_observer(FileStepObserver* steps) { steps_ = steps; }

  // --- Index (database_index.cpp).
  int FindInDatabase(std::string_view path) const;
  void SortIndexByName(int first, int last);
  RecordPtr AddToDatabase(const std::string& path, const FingerprintRecord& record);
  void AutoSaveDatabase(Status& status);
  void OptimizeDatabase(Status& status);

  // Appends a record and an index entry to the unsorted tail and returns the stored record.
  // A path with CR or LF cannot be a line of DBase.lst: its record is returned unstored, so
  // the run can still use it while the names file never gets out of step with the index.
  RecordPtr AppendRecord(const std::string& path, FingerprintRecord record);
  // Puts a new record into the slot of index entry `position`, under the same entry.
  RecordPtr ReplaceRecord(int position, FingerprintRecord record);
  const RecordPtr& RecordOf(int position) const;
  // Entries appended since the last sort plus one: the autosave measure of the loading phase.
  std::int64_t TailMeasure() const;

  const std::string& data_folder() const { return data_folder_; }
  std::vector<TDBasePair>& index() { return index_; }
  const std::vector<TDBasePair>& index() const { return index_; }
  std::vector<RecordPtr>& records() { return records_; }
  const std::vector<RecordPtr>& records() const { return records_; }
  std::int32_t last_sorted() const { return last_sorted_; }
  void set_last_sorted(std::int32_t value) { last_sorted_ = value; }

 private:
  void EnsureLocked();
  void Reset();

  std::string data_folder_;
  std::vector<TDBasePair> index_;
  std::vector<RecordPtr> records_;
  std::int32_t last_sorted_ = -1;
  std::unique_ptr<DatabaseLock> lock_;
  bool open_ = false;
  FileStepObserver* steps_ = nullptr;
};

// A path that can be a line of the names file (no CR, no LF).
bool IsStorablePath(std::string_view path);

}  // namespace duovex
