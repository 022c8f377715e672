// Arbitrary bytes as a results file: the reader must accept them or throw one FormatError,
// never crash, hang or allocate from a count the file does not back. Whatever it accepts must
// be written and read back to the same content.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/error.h"
#include "results/results_file.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

// Each number is followed by a space, the last one too, so that pieces can be joined without
// running two numbers together.
std::string Numbers(int count, int value) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(value) + " ";
  return text;
}

std::string Record() { return "10 12 345 1 2 3 " + Numbers(duovex::kCellCount, 7); }

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  // Well-formed texts sit beside ones with a single flaw: counts of two billion backed by one
  // path, a pair naming file 9 of two, and a cell of 256, one more than a byte holds.
  return {
      {"two_files_one_pair", "2 1\r\n/p/a.jpg\r\n/p/b.jpg\r\n" + Record() + Record() + "1 0\r\n"},
      {"no_pairs", "1 0\r\n/p/a.jpg\r\n" + Record()},
      {"lf_only", "2 2 x\n/a\n/b\n" + Record() + "\n" + Record() + "0 1 y\n1\n0\n"},
      {"empty", ""},
      {"huge_counts", "2000000000 2000000000\r\n/a\r\n"},
      {"bad_index", "2 1\r\n/a\r\n/b\r\n" + Record() + Record() + "0 9\r\n"},
      {"bad_cell", "1 0\r\n/a\r\n10 12 345 1 2 3 " + Numbers(299, 7) + "256 "},
  };
}

// The sizes are compared first because the loop indexes both record lists by the length of the
// first. A record in `a` marked kCropStateDone also fails, even against itself: a parsed file must
// not claim its borders were cut.
bool SameContent(const duovex::ResultsFileContent& a, const duovex::ResultsFileContent& b) {
  if (a.paths != b.paths || a.pairs != b.pairs || a.records.size() != b.records.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    const duovex::FingerprintRecord& x = a.records[i];
    const duovex::FingerprintRecord& y = b.records[i];
    if (x.Height != y.Height || x.Width != y.Width || x.FileSize != y.FileSize ||
        x.MeanBlue != y.MeanBlue || x.MeanGreen != y.MeanGreen || x.MeanRed != y.MeanRed ||
        x.Cells != y.Cells || x.CropState == duovex::kCropStateDone) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  duovex::ResultsFileContent content;
  try {
    content = duovex::ParseResultsFile(bytes, "fuzz.RSL");
  } catch (const duovex::FormatError&) {
    return 0;
  }
  duovex::WorkingSets sets;
  // Paths and records belong together by index, so this relies on the parser giving a record for
  // each path.
  for (std::size_t i = 0; i < content.paths.size(); ++i) {
    sets.files.push_back({content.paths[i], 0});
    sets.fingerprints.push_back(std::make_shared<duovex::CompactRecord>(content.records[i]));
  }
  sets.pairs = content.pairs;
  // This second parse stands outside the try on purpose: a FormatError here means that our own
  // output was refused, and it must end the run.
  const duovex::ResultsFileContent again =
      duovex::ParseResultsFile(duovex::FormatResultsFile(sets), "again.RSL");
  if (!SameContent(content, again)) std::abort();
  return 0;
}
