// Real BMP files through fingerprinting and the compare phase: every uncompressed bitmap of one
// size has the same size on disk, so equal sizes must not pair two different pictures, while
// copies still pair by their bytes alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "compare/candidate_search.h"
#include "core/status.h"
#include "image/fingerprint_file.h"
#include "tests/compare/reference_search.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

constexpr int kSide = 64;

// A 64 x 64 grey BMP whose pixel (x, y) has the level shade(x, y).
std::string GreyBmp(const std::function<int(int, int)>& shade) {
  std::string pixels;
  for (int y = kSide - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < kSide; ++x) pixels.append(3, static_cast<char>(shade(x, y)));
  }
  return test::MakeBmp({.width = kSide, .height = kSide, .bits = 24, .pixels = pixels});
}

// Two dark textures with the same overall level, lit on opposite halves: their means agree,
// their grids do not.
int LeftLit(int x, int) { return x < kSide / 2 ? 40 : 10; }
int RightLit(int x, int) { return x < kSide / 2 ? 10 : 40; }
// Close to LeftLit everywhere: a grid distance well within the default limit.
int LeftLitSoftly(int x, int) { return x < kSide / 2 ? 41 : 11; }

struct FileCase {
  std::string name;
  std::string first;
  std::string second;
  // Changes the second file's record, as when it was fingerprinted with other options.
  bool second_record_differs = false;
  bool pairs = false;
};

void PrintTo(const FileCase& row, std::ostream* out) { *out << row.name; }

class EqualSizeBitmaps : public ::testing::TestWithParam<FileCase> {};

TEST_P(EqualSizeBitmaps, PairOnlyWhenSimilarOrCopies) {
  const FileCase& row = GetParam();
  ASSERT_EQ(row.first.size(), row.second.size());
  test::TempFolder folder;
  WorkingSets sets;
  for (const std::string& bytes : {row.first, row.second}) {
    WorkingFile file;
    file.path = folder.Write(std::to_string(sets.files.size()) + ".bmp", bytes);
    file.SetTag(kTagNew);
    const FingerprintOutcome outcome = FingerprintFile(file.path, {});
    ASSERT_TRUE(outcome.ok()) << outcome.refusal().message;
    sets.files.push_back(file);
    sets.fingerprints.push_back(std::make_shared<CompactRecord>(outcome.record()));
  }
  if (row.second_record_differs) {
    auto changed = std::make_shared<CompactRecord>(*sets.fingerprints[1]);
    for (int k = 0; k < kCellCount; k += 2) changed->Cells[k] += 60;
    sets.fingerprints[1] = changed;
  }
  const Settings settings;  // the default Difference and ratio tolerance

  for (const int threads : {0, 1, 2}) {  // 0: the literal search
    SCOPED_TRACE("threads " + std::to_string(threads));
    RecordingObserver observer;
    Status status(observer);
    status.SetCurrentPhase(Phase::kComparing);
    status.SetMaximum(100);
    sets.pairs.clear();
    if (threads == 0) {
      FindSimilarPairsReference(status, sets, settings);
    } else {
      FindSimilarPairs(status, sets, settings, threads);
    }
    EXPECT_EQ(sets.pairs.size(), row.pairs ? 1u : 0u);
  }
}

const std::vector<FileCase> kFileCases = {
    {.name = "DifferentPicturesOfOneSizeAndCloseMeans",
     .first = GreyBmp(LeftLit),
     .second = GreyBmp(RightLit),
     .pairs = false},
    {.name = "ByteIdenticalCopies",
     .first = GreyBmp(LeftLit),
     .second = GreyBmp(LeftLit),
     .pairs = true},
    {.name = "CopiesWhoseRecordsDiffer",
     .first = GreyBmp(LeftLit),
     .second = GreyBmp(LeftLit),
     .second_record_differs = true,
     .pairs = true},
    {.name = "DifferentBytesSimilarGrids",
     .first = GreyBmp(LeftLit),
     .second = GreyBmp(LeftLitSoftly),
     .pairs = true},
};

INSTANTIATE_TEST_SUITE_P(Cases, EqualSizeBitmaps, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace duovex
