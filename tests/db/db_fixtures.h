#pragma once
// Small builders shared by the database tests: records with recognisable contents, the bytes
// of the three files, and a temporary executable folder with its Data/ folder.

#include <cstdint>
#include <string>
#include <vector>

#include "core/compact_record.h"
#include "db/record_stamps.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {

// Every field derived from `seed`, reserved bytes included, so a record that comes back from
// the files with one byte moved is noticed.
FingerprintRecord SampleRecord(int seed);

std::string Le32(std::int32_t value);
std::string RecordBytes(const FingerprintRecord& record);
std::string RecordBytes(const CompactRecord& record);
// The stamps companion in its first version's layout, as the program wrote it before stamps
// held the change time and the inode (which the entries' stamps then lose).
std::string FirstVersionStamps(const std::vector<StampEntry>& entries);

// Puts a valid CRC-32 trailer back on a companion file's bytes, so that a damage behind it is
// what the reader meets.
void Reseal(std::string& bytes);

// The three files of a stored database, written as given.
struct DatabaseFiles {
  std::string nmb;
  std::string lst;
  std::string idb;
};
// A consistent database of names[k] -> record k (SampleRecord(k)), names taken as sorted.
DatabaseFiles StoredDatabase(const std::vector<std::string>& sorted_names);

class DataFolder {
 public:
  DataFolder();
  const std::string& data() const { return data_; }  // ends with '/'
  std::string File(const std::string& name) const { return data_ + name; }
  std::string Read(const std::string& name) const { return ReadFile(data_ + name); }
  void Write(const std::string& name, const std::string& bytes) const;
  void WriteAll(const DatabaseFiles& files) const;
  DatabaseFiles ReadAll() const;
  const TempFolder& root() const { return root_; }

 private:
  TempFolder root_;
  std::string data_;
};

inline const DatabaseFiles kEmptyFiles{.nmb = "\xFF\xFF\xFF\xFF", .lst = "", .idb = ""};

inline bool operator==(const DatabaseFiles& a, const DatabaseFiles& b) {
  return a.nmb == b.nmb && a.lst == b.lst && a.idb == b.idb;
}

}  // namespace duovex::test
