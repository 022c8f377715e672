#pragma once
// The run's working sets, handed from phase to phase: the working file list (path + one 32-bit
// slot, read as a source tag before the results phase and as a float rating after it), the
// fingerprint list (entry i is the record of file i), the pair list (indexes into the file
// list) and the result list shown for the pairs.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/result_rows.h"

namespace duovex {

// Source tags: the list through which phase 1 found a file. The larger tag wins a merge.
inline constexpr std::int32_t kTagScanned = 1;
inline constexpr std::int32_t kTagNew = 10;
inline constexpr std::int32_t kTagExcluded = 100;

struct WorkingFile {
  std::string path;
  std::uint32_t slot = 0;
  // The tag the file was collected with, kept apart from the slot, which the results phase
  // overwrites with the rating; 0 when no folder list is known (a loaded results file). Only
  // shown to the user, never stored.
  std::int32_t source = 0;

  std::int32_t Tag() const { return static_cast<std::int32_t>(slot); }
  void SetTag(std::int32_t tag) {
    slot = static_cast<std::uint32_t>(tag);
    source = tag;
  }
  float Rating() const { return std::bit_cast<float>(slot); }
  void SetRating(float rating) { slot = std::bit_cast<std::uint32_t>(rating); }
};

// PairEntry::decided: the decision of the person that covers a pair kept in the list (shown
// marked on request); 0 for every other pair.
inline constexpr std::uint8_t kDecidedNotDuplicate = 1;
inline constexpr std::uint8_t kDecidedKeepAll = 2;

struct PairEntry {
  std::int32_t first = 0;
  std::int32_t second = 0;
  // ToleranceFlag bits: what tolerant matching allowed for; 0 for every pair of the default
  // search.
  std::uint8_t tolerance = 0;
  std::uint8_t decided = 0;
  bool operator==(const PairEntry&) const = default;
};

struct WorkingSets {
  std::vector<WorkingFile> files;
  std::vector<RecordPtr> fingerprints;  // shares the database's records
  std::vector<PairEntry> pairs;
  ResultRows rows;  // after the results phase: one row per pair, in pair order
  // With tolerant matching, the EXIF orientation (1..8) of each file of the list; empty
  // otherwise, which reads as upright for every file.
  std::vector<std::uint8_t> orientations;
  // Pairs whose rows left the list because one of their files was removed, kept so that an
  // undo can bring them back with the file.
  std::vector<PairEntry> removed_pairs;
  // Pairs the person's decisions left out of this run's list, in pair order.
  std::vector<PairEntry> decided_pairs;

  void Clear() {
    files.clear();
    fingerprints.clear();
    pairs.clear();
    rows.Clear();
    orientations.clear();
    removed_pairs.clear();
    decided_pairs.clear();
  }
};

}  // namespace duovex
