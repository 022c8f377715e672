// Arbitrary bytes as the companion of tolerant records: the parser must refuse them or return
// what, written again, gives exactly the same bytes; it never crashes or allocates from a count
// it has not checked against the bytes present.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "db/tolerant_records.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  duovex::FingerprintRecord record;
  record.Height = 300;
  record.Width = 400;
  for (std::size_t i = 0; i < record.Cells.size(); ++i) record.Cells[i] = static_cast<int>(i % 256);
  record.CropBottom = 0.75f;
  record.CropRight = 1.0f;
  record.CropState = duovex::kCropStateDone;
  const duovex::TolerantEntry entry{.path_hash = 0x0123456789abcdefULL,
                                    .record_crc = 0xdeadbeef,
                                    .stamp = {.size = 1234,
                                              .mtime_ns = 1'600'000'000'000'000'000,
                                              .cut_fields = true,
                                              .ctime_ns = 1'600'000'001'000'000'000,
                                              .inode = 77},
                                    .record = record};
  return {
      {"empty", duovex::FormatTolerantEntries({})},
      {"one", duovex::FormatTolerantEntries({entry})},
      {"two", duovex::FormatTolerantEntries({entry, entry})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::vector<duovex::TolerantEntry>> parsed =
      duovex::ParseTolerantEntries(bytes);
  if (parsed && duovex::FormatTolerantEntries(*parsed) != bytes) std::abort();
  return 0;
}
