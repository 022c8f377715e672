// Arbitrary records and settings through the compare phase: no crash, no overflow, and every
// pair it reports names two different comparable files, each unordered pair at most once.
// Input: Difference (4 bytes), HWMlp (8 bytes, any bit pattern), then up to 64 records of 12
// bytes each: width and height (2 bytes each, signed), file size, the three means, a byte that
// pushes means out of range, the tag bit and a cell pattern.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "compare/candidate_search.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/support/recording_observer.h"

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kRecordBytes = 12;
constexpr std::size_t kMaxRecords = 64;

std::string Header(std::int32_t difference, double hwmlp) {
  std::string bytes(kHeaderSize, '\0');
  std::memcpy(bytes.data(), &difference, 4);
  std::memcpy(bytes.data() + 4, &hwmlp, 8);
  return bytes;
}

std::string RecordBytes(std::int16_t width, std::int16_t height, std::uint8_t mean) {
  std::string bytes(kRecordBytes, '\0');
  std::memcpy(bytes.data(), &width, 2);
  std::memcpy(bytes.data() + 2, &height, 2);
  bytes[4] = 7;
  bytes[5] = bytes[6] = bytes[7] = static_cast<char>(mean);
  bytes[9] = 1;  // tagged as new
  return bytes;
}

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  const std::string twins = RecordBytes(100, 100, 90) + RecordBytes(100, 100, 90);
  return {
      {"identical_pair", Header(13, 1.1) + twins},
      {"window_limit", Header(13, 1.1) + RecordBytes(100, 100, 90) + RecordBytes(110, 100, 95)},
      {"zero_sizes", Header(13, 1.1) + RecordBytes(0, 100, 90) + RecordBytes(100, 0, 90) + twins},
      {"wide_settings", Header(2000000000, 1e300) + twins + RecordBytes(-5, 7, 255)},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  duovex::Settings settings;
  std::memcpy(&settings.Difference, data, 4);
  std::memcpy(&settings.HWMlp, data + 4, 8);

  duovex::WorkingSets sets;
  for (std::size_t offset = kHeaderSize;
       offset + kRecordBytes <= size && sets.files.size() < kMaxRecords; offset += kRecordBytes) {
    const std::uint8_t* in = data + offset;
    auto record = std::make_shared<duovex::CompactRecord>();
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::memcpy(&width, in, 2);
    std::memcpy(&height, in + 2, 2);
    record->Width = width;
    record->Height = height;
    record->FileSize = in[4];
    record->MeanBlue = in[5];
    record->MeanGreen = in[6];
    record->MeanRed = in[7];
    if (in[8] & 1) record->MeanBlue += 256;
    if (in[8] & 2) record->MeanRed = -record->MeanRed - 1;
    if (in[8] & 4) record->Cells.fill(INT32_MIN);
    for (int k = 0; k < duovex::kCellCount; ++k) {
      record->Cells[k] += (in[10 + k % 2] >> (k % 8)) & 7;
    }
    duovex::WorkingFile file;
    file.path = "/f/" + std::to_string(sets.files.size());
    file.SetTag((in[9] & 1) ? duovex::kTagNew : duovex::kTagScanned);
    sets.files.push_back(std::move(file));
    sets.fingerprints.push_back(std::move(record));
  }

  duovex::RecordingObserver observer;
  duovex::Status status(observer);
  status.SetCurrentPhase(duovex::Phase::kComparing);
  duovex::FindSimilarPairs(status, sets, settings);

  const auto n = static_cast<std::int32_t>(sets.files.size());
  std::set<std::pair<std::int32_t, std::int32_t>> seen;
  for (const duovex::PairEntry& pair : sets.pairs) {
    if (pair.first < 0 || pair.first >= n || pair.second < 0 || pair.second >= n ||
        pair.first == pair.second || !duovex::IsComparableRecord(sets.fingerprints[pair.first]) ||
        !duovex::IsComparableRecord(sets.fingerprints[pair.second]) ||
        !seen.insert(std::minmax(pair.first, pair.second)).second) {
      std::abort();
    }
  }
  return 0;
}
