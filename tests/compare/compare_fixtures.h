#pragma once
// Small hand-made runs for the compare tests: records described by their size, file size,
// means and how far their grid sits from a flat grid at those means.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"
#include "tests/support/recording_observer.h"

namespace duovex::test {

struct RecordSpec {
  std::int32_t width = 100;
  std::int32_t height = 100;
  std::int32_t file_size = 5000;
  std::int32_t blue = 100;
  std::int32_t green = 100;
  std::int32_t red = 100;
  // Every cell holds its channel's mean, plus grid_offset units spread one per cell in index
  // order (cell k gets grid_offset / 300, and one more for k < grid_offset % 300). Two records
  // with equal means are then exactly |grid_offset(a) - grid_offset(b)| apart when both
  // offsets are non-negative and one is 0.
  std::int32_t grid_offset = 0;
  std::int32_t tag = kTagNew;
};

inline RecordPtr MakeRecord(const RecordSpec& spec) {
  auto record = std::make_shared<CompactRecord>();
  record->Width = spec.width;
  record->Height = spec.height;
  record->FileSize = spec.file_size;
  record->MeanBlue = spec.blue;
  record->MeanGreen = spec.green;
  record->MeanRed = spec.red;
  const std::int32_t means[3] = {spec.blue, spec.green, spec.red};
  for (int k = 0; k < kCellCount; ++k) {
    record->Cells[k] =
        means[k % 3] + spec.grid_offset / kCellCount + (k < spec.grid_offset % kCellCount ? 1 : 0);
  }
  return record;
}

// One run's working sets with the status outputs around them.
struct CompareRun {
  RecordingObserver observer;
  Status status{observer};
  Settings settings;
  WorkingSets sets;

  CompareRun() {
    status.SetCurrentPhase(Phase::kComparing);
    status.SetMaximum(100);
    status.SetProgress(0);
  }
  explicit CompareRun(const std::vector<RecordSpec>& specs) : CompareRun() {
    for (const RecordSpec& spec : specs) Add(spec);
  }
  std::int32_t Add(const RecordSpec& spec) { return Add(MakeRecord(spec), spec.tag); }
  std::int32_t Add(RecordPtr record, std::int32_t tag) {
    WorkingFile file;
    file.path = "/photos/" + std::to_string(sets.files.size()) + ".jpg";
    file.SetTag(tag);
    sets.files.push_back(file);
    sets.fingerprints.push_back(std::move(record));
    return static_cast<std::int32_t>(sets.files.size()) - 1;
  }
};

}  // namespace duovex::test
