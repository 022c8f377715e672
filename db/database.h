#pragma once
// The fingerprint database: index list (path -> record index), record list and the last sorted
// position, stored as Data/DBase.nmb, Data/DBase.lst and Data/DBase.idb.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/compact_record.h"
#include "core/status.h"
#include "db/file_steps.h"
#include "db/record_digests.h"
#include "db/record_stamps.h"
#include "db/refused_files.h"
#include "db/tolerant_records.h"

namespace duovex {

class CommitSet;
class DatabaseLock;

inline constexpr const char* kIndexFileName = "DBase.nmb";
inline constexpr const char* kNamesFileName = "DBase.lst";
inline constexpr const char* kRecordsFileName = "DBase.idb";
// The three files of the database: a missing one resets it.
inline constexpr std::array<const char*, 3> kDatabaseFileNames = {kIndexFileName, kNamesFileName,
                                                                  kRecordsFileName};
// The files that change together at every save, in the order they are written: the three and
// their companions of file stamps and digests, which may be missing (a database of an older
// version), and those of refused files, tolerant records and other machines' files, each
// written once it has something to hold.
inline constexpr const char* kRemoteFileName = "DBase.remote";
inline constexpr std::array<const char*, 8> kCommitMemberNames = {
    kIndexFileName,   kNamesFileName,    kRecordsFileName,  kStampsFileName,
    kDigestsFileName, kRefusalsFileName, kTolerantFileName, kRemoteFileName};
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
  // Save (unless neither the lists nor the files changed since the last load or save), empty
  // the lists, release the lock; nothing if not open.
  void CloseDatabase();
  void CreateEmptyDatabase();
  // Reads the files as they stand; throws on any damage, leaving the lists untouched. Only
  // OpenDatabase, under the lock, may finish an interrupted save first. The stamps companion
  // is read last and never makes the load fail: when it is missing or damaged, or an entry no
  // longer matches its record, the records concerned simply have no stamp.
  void LoadDatabase();
  void SaveDatabase();
  bool is_open() const { return open_; }
  // Threads a load decodes the records with (the `Threads` count; 1 until set).
  void set_threads(int threads) { threads_ = threads; }
  // Told of every step the database files take on the disk (null: nobody). Not owned.
  void set_step_observer(FileStepObserver* steps) { steps_ = steps; }

  // --- Index (database_index.cpp).
  int FindInDatabase(std::string_view path) const;
  // Changes whenever what FindInDatabase answers may change (a load, a sort, a new sorted part,
  // the index handed out to change); appending to the unsorted tail leaves it as it is. A
  // lookup made under one value holds for as long as the value stays.
  std::uint64_t index_generation() const { return index_generation_; }
  void SortIndexByName(int first, int last);
  RecordPtr AddToDatabase(const std::string& path, const FingerprintRecord& record);
  void AutoSaveDatabase(Status& status);
  void OptimizeDatabase(Status& status);

  // Appends a record and an index entry to the unsorted tail and returns the stored record.
  // A path with CR or LF cannot be a line of DBase.lst: its record is returned unstored, so
  // the run can still use it while the names file never gets out of step with the index.
  // `stamp` tells what the record was made from (nothing: not known), `digests` what its file
  // held.
  RecordPtr AppendRecord(const std::string& path, FingerprintRecord record,
                         std::optional<FileStamp> stamp = std::nullopt,
                         const FileDigests& digests = {});
  // Puts a new record into the slot of index entry `position`, under the same entry; the old
  // record's stamp and digests go with it.
  RecordPtr ReplaceRecord(int position, FingerprintRecord record,
                          std::optional<FileStamp> stamp = std::nullopt,
                          const FileDigests& digests = {});
  const RecordPtr& RecordOf(int position) const;
  // The stamp of the record of index entry `position`, and setting it.
  std::optional<FileStamp> StampOf(int position) const;
  void SetStamp(int position, const FileStamp& stamp);
  // The digests of the record of index entry `position` (unknown ones empty), and adding to
  // them: a known digest of `digests` replaces the stored one, an unknown one leaves it.
  FileDigests DigestsOf(int position) const;
  void AddDigests(int position, const FileDigests& digests);
  // The files refused before, kept with the stamps they had (database_index.cpp): whether the
  // file at `path`, now in `state` and read with these settings, is one of them unchanged;
  // remembering one; forgetting one (a file that is a picture now, or failed for a passing
  // cause).
  bool IsKnownRefusal(std::string_view path, const FileState& state, bool cut_fields,
                      bool extra_formats) const;
  void RememberRefusal(const std::string& path, const RefusedStamp& refused);
  void ForgetRefusal(std::string_view path);
  const RefusedFiles& refusals() const { return refusals_; }
  // The fingerprints of files of other machines, as the bytes of Data/DBase.remote (the
  // bundle library reads and writes them, as untrusted input): never in the index, so nothing
  // that checks local files ever sees them. Saved in the same commit as the rest.
  const std::string& remote_records() const { return remote_; }
  void SetRemoteRecords(std::string bytes) {
    changed_ = true;
    remote_ = std::move(bytes);
  }

  // --- Tolerant records (database_tolerant.cpp): the second record a run with tolerant
  // matching keeps per file, in their own companion, so that the three files and the others
  // stay as a run without it leaves them. Only a run that loaded them saves them.
  void LoadTolerantRecords();
  // The tolerant record kept with the record of index entry `position` as it is now (the same
  // record, the same stamp), or null.
  RecordPtr TolerantRecordOf(int position) const;
  // Keeps `record` with the record of index entry `position` and its stamp, and returns it.
  RecordPtr SetTolerantRecord(int position, const FingerprintRecord& record);

  // Entries appended since the last sort plus one: the autosave measure of the loading phase.
  std::int64_t TailMeasure() const;

  const std::string& data_folder() const { return data_folder_; }
  // Handing out a list to change counts as a change.
  std::vector<TDBasePair>& index() {
    changed_ = true;
    ++index_generation_;
    return index_;
  }
  const std::vector<TDBasePair>& index() const { return index_; }
  std::vector<RecordPtr>& records() {
    changed_ = true;
    return records_;
  }
  const std::vector<RecordPtr>& records() const { return records_; }
  std::int32_t last_sorted() const { return last_sorted_; }
  void set_last_sorted(std::int32_t value) {
    changed_ = true;
    ++index_generation_;
    last_sorted_ = value;
  }

 private:
  void EnsureLocked();
  void Reset();
  // False when the files already hold exactly what a save would write.
  bool NeedsSave() const;
  // Notes the files as they stand right after a load or a save.
  void MarkFilesSaved();
  // The tolerant records of the first `count` index entries, into the save's `set`, when they
  // were loaded and there is something to write or the companion exists.
  void StageTolerantRecords(CommitSet& set, std::size_t count,
                            const std::vector<std::uint32_t>& record_crcs) const;

  std::string data_folder_;
  std::vector<TDBasePair> index_;
  std::vector<RecordPtr> records_;
  // Parallel to records_: a stamp belongs to a record slot and moves only with it.
  std::vector<StampSlot> stamps_;
  // Parallel to records_ in the same way; may be shorter (the rest unknown).
  std::vector<DigestSlot> digests_;
  RefusedFiles refusals_;
  TolerantRecords tolerant_;
  std::string remote_;
  std::int32_t last_sorted_ = -1;
  std::uint64_t index_generation_ = 0;
  // Something changed since the files were last loaded or saved. Under the lock nobody else
  // writes them, so without a change a save would rewrite the same bytes: a rescan of an
  // unchanged tree then costs no rewrite of the whole database.
  bool changed_ = true;
  // What the files looked like then (identity, size, time): a file that another hand touched
  // since is written again whatever the lists say.
  std::string saved_files_mark_;
  std::unique_ptr<DatabaseLock> lock_;
  bool open_ = false;
  FileStepObserver* steps_ = nullptr;
  int threads_ = 1;
};

// A path that can be a line of the names file (no CR, no LF).
bool IsStorablePath(std::string_view path);

}  // namespace duovex
