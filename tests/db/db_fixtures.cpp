/*
 * Builds the inputs of the database tests and the bytes they expect back. Integers are laid out by
 * hand, low byte first, so the result doesn't depend on the machine's byte order; records go
 * through their own WriteTo. StoredDatabase joins these pieces into the three files, and
 * DataFolder puts them on disk and reads them back.
 */
#include "tests/db/db_fixtures.h"

#include <zlib.h>

#include <array>

#include "db/database.h"

namespace duovex::test {

// The last four bytes are taken as the old trailer and replaced, so the input must hold at least
// four.
void Reseal(std::string& bytes) {
  bytes.resize(bytes.size() - 4);
  const auto crc = static_cast<std::uint32_t>(
      ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
}

FingerprintRecord SampleRecord(int seed) {
  FingerprintRecord record;
  record.Height = 10 + seed;
  record.Width = 20 + 3 * seed;
  // The modulo keeps values within a byte: seed 40 starts at 280 % 256 = 24.
  for (int i = 0; i < kCellCount; ++i) record.Cells[i] = (seed * 7 + i) % 256;
  record.MeanBlue = seed % 256;
  record.MeanGreen = (seed + 1) % 256;
  record.MeanRed = (seed + 2) % 256;
  record.FileSize = 1000 + seed;
  // Crop values are the same for every seed and exact in binary, so they survive a round trip
  // unchanged.
  record.CropTop = 0.25f;
  record.CropBottom = 0.75f;
  record.CropLeft = 0.125f;
  record.CropRight = 1.0f;
  record.CropState = kCropStateDone;
  record.Reserved = {static_cast<std::uint8_t>(seed), 0xAB, 0xCD};
  return record;
}

// Goes through unsigned so that negative values shift cleanly: -1 becomes four 0xFF bytes, 3
// becomes 03 00 00 00.
std::string Le32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

std::string RecordBytes(const FingerprintRecord& record) {
  std::array<std::uint8_t, kRecordSize> bytes{};
  record.WriteTo(bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Expanding first gives both record types one byte form, so they can be compared with each other.
std::string RecordBytes(const CompactRecord& record) { return RecordBytes(record.Expand()); }

DatabaseFiles StoredDatabase(const std::vector<std::string>& sorted_names) {
  DatabaseFiles files;
  // No names gives -1, the same bytes as kEmptyFiles.
  files.nmb = Le32(static_cast<std::int32_t>(sorted_names.size()) - 1);
  for (std::size_t k = 0; k < sorted_names.size(); ++k) {
    files.nmb += Le32(static_cast<std::int32_t>(k));
    files.lst += sorted_names[k] + "\r\n";
    files.idb += RecordBytes(SampleRecord(static_cast<int>(k)));
  }
  return files;
}

// Relies on root_ being declared before data_, since the folder is made inside it.
DataFolder::DataFolder() : data_(root_.MakeFolder("Data") + "/") {}

void DataFolder::Write(const std::string& name, const std::string& bytes) const {
  root_.Write("Data/" + name, bytes);
}

void DataFolder::WriteAll(const DatabaseFiles& files) const {
  Write(kIndexFileName, files.nmb);
  Write(kNamesFileName, files.lst);
  Write(kRecordsFileName, files.idb);
}

DatabaseFiles DataFolder::ReadAll() const {
  return {.nmb = Read(kIndexFileName), .lst = Read(kNamesFileName), .idb = Read(kRecordsFileName)};
}

std::string FirstVersionStamps(const std::vector<StampEntry>& entries) {
  std::string out = "DVXSTAMP";
  const auto put = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(1, 4);
  put(32, 4);
  put(entries.size(), 8);
  // Each entry takes 8 + 8 + 8 + 4 + 4 = 32 bytes after a 24-byte header.
  for (const StampEntry& entry : entries) {
    put(entry.path_hash, 8);
    put(static_cast<std::uint64_t>(entry.stamp.size), 8);
    put(static_cast<std::uint64_t>(entry.stamp.mtime_ns), 8);
    put(entry.record_crc, 4);
    put(entry.stamp.cut_fields ? 1 : 0, 4);
  }
  // The checksum is computed before put appends it, so it covers everything but itself.
  put(static_cast<std::uint32_t>(
          ::crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size())),
      4);
  return out;
}

}  // namespace duovex::test
