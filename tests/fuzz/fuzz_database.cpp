// Three arbitrary byte strings written as DBase.nmb, DBase.lst and DBase.idb, then opened: the
// database must load or reset to empty, never crash or allocate from a count it has not
// checked. Whatever loads must also save and load back unchanged.
//
// Input layout: two little-endian 16-bit lengths (index file, names file), the index file,
// the names file, and the rest as the records file.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

// The cast to unsigned gives negative numbers defined bytes: -1 becomes FF FF FF FF, and 1 becomes
// 01 00 00 00.
std::string Le32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

std::string Le16(std::size_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The records need no length of their own, since they take whatever follows the names. Le16 keeps
// only 16 bits, so the index and the names must each stay below 65536 bytes.
std::string Input(const std::string& nmb, const std::string& lst, const std::string& idb) {
  return Le16(nmb.size()) + Le16(lst.size()) + nmb + lst + idb;
}

// The seed shifts the byte pattern: record 1 starts with 31, 32, 33 and record 2 with 62, 63, 64,
// so swapped records would be noticed.
std::string Record(int seed) {
  std::string bytes(duovex::kRecordSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((seed * 31 + i) & 0xFF);
  return bytes;
}

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  return {
      {"empty", Input("\xFF\xFF\xFF\xFF", "", "")},
      {"two", Input(Le32(1) + Le32(1) + Le32(0), "/a.jpg\r\n/b.jpg\r\n", Record(1) + Record(2))},
      {"lone_breaks", Input(Le32(2) + Le32(2) + Le32(0) + Le32(1), "/a\n/b\r/c",
                            Record(1) + Record(2) + Record(3))},
      {"repeated", Input(Le32(1) + Le32(0) + Le32(0), "/a\r\n/b\r\n", Record(1) + Record(2))},
      {"absurd", Input(Le32(0x7FFFFFFF), "/a\r\n", Record(1))},
      {"short_records", Input(Le32(1) + Le32(1) + Le32(0), "/a\r\n/b\r\n", Record(1))},
  };
}

// A fresh folder per input, removed afterwards (libFuzzer ends without running atexit).
class TempDataFolder {
 public:
  TempDataFolder() {
    // A memory file system when there is one: every save flushes its files to the disk.
    std::error_code error;
    // The overload with an error code does not throw, so a system without this folder simply falls
    // through to the usual temporary one.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "duovex-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable, and the real
    // folder name is known only after the call.
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    // Opening an output stream does not create folders, so this one has to exist before the first
    // WriteFile.
    std::filesystem::create_directory(root_ + "/Data");
  }
  ~TempDataFolder() {
    std::error_code ignored;
    // Passing an error code keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    std::filesystem::remove_all(root_, ignored);
  }
  // The trailing slash lets file names be appended directly.
  std::string data() const { return root_ + "/Data/"; }

 private:
  std::string root_;
};

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Compares records by their stored form, so two records count as equal when they would be written
// as the same bytes.
std::string RecordBytes(const auto& record) {
  std::array<std::uint8_t, duovex::kRecordSize> bytes{};
  record.WriteTo(bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Equal sizes, positions within range and no position used twice together mean that the index
// names each record exactly once. An empty database passes with last_sorted at -1.
void CheckInvariants(const duovex::Database& database) {
  const auto& index = database.index();
  const auto& records = database.records();
  if (index.size() != records.size()) std::abort();
  if (database.last_sorted() != static_cast<std::int32_t>(index.size()) - 1) std::abort();
  std::vector<bool> used(records.size(), false);
  for (const duovex::TDBasePair& entry : index) {
    if (entry.RecordIndex < 0 || static_cast<std::size_t>(entry.RecordIndex) >= records.size()) {
      std::abort();
    }
    if (used[static_cast<std::size_t>(entry.RecordIndex)]) std::abort();
    used[static_cast<std::size_t>(entry.RecordIndex)] = true;
    if (!records[static_cast<std::size_t>(entry.RecordIndex)]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t nmb_size = data[0] | (std::size_t{data[1]} << 8);
  std::size_t lst_size = data[2] | (std::size_t{data[3]} << 8);
  data += 4;
  size -= 4;
  // Lengths beyond the input are cut, not refused, so most inputs still reach the database. With
  // 10 bytes left and lengths 8 and 5, the files get 8, 2 and 0 bytes. This line must come first:
  // it keeps the subtraction in the next one from wrapping below zero.
  nmb_size = std::min(nmb_size, size);
  lst_size = std::min(lst_size, size - nmb_size);
  // Declared before both databases and so destroyed after them; the folder outlives everything
  // that uses it.
  const TempDataFolder temp;
  const std::string folder = temp.data();
  WriteFile(folder + duovex::kIndexFileName, data, nmb_size);
  WriteFile(folder + duovex::kNamesFileName, data + nmb_size, lst_size);
  WriteFile(folder + duovex::kRecordsFileName, data + nmb_size + lst_size,
            size - nmb_size - lst_size);

  std::vector<duovex::TDBasePair> loaded_index;
  std::vector<std::string> loaded_records;
  {
    // The inner scope closes and destroys this database before the second one opens the same
    // folder.
    duovex::Database database(folder);
    database.OpenDatabase();
    // Must run before the copying below: it has aborted on a null record, so each pointer can be
    // dereferenced there.
    CheckInvariants(database);
    loaded_index = database.index();
    for (const duovex::RecordPtr& record : database.records()) {
      loaded_records.push_back(RecordBytes(*record));
    }
    database.CloseDatabase();
  }
  duovex::Database reopened(folder);
  reopened.OpenDatabase();
  if (reopened.index() != loaded_index) std::abort();
  // The sizes are compared first because the loop indexes both lists by the same position.
  if (reopened.records().size() != loaded_records.size()) std::abort();
  for (std::size_t i = 0; i < loaded_records.size(); ++i) {
    if (RecordBytes(*reopened.records()[i]) != loaded_records[i]) std::abort();
  }
  return 0;
}
