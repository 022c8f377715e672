#pragma once
// The run's working sets, handed from phase to phase: the working file list (path + one 32-bit
// slot, read as a source tag before the results phase and as a float rating after it), the
// fingerprint list (entry i is the record of file i), the pair list (indexes into the file
// list) and the result list shown for the pairs.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/compact_record.h"
#include "core/content_digest.h"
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
  // 1 for a RAW and a JPEG or HEIC the same camera took in the same second, found by the
  // results phase (MarkCameraShots): one shot, as a RAW and its JPEG of the same name are.
  std::uint8_t camera_shot = 0;
  bool operator==(const PairEntry&) const = default;
};

struct WorkingSets {
  std::vector<WorkingFile> files;
  std::vector<RecordPtr> fingerprints;  // shares the database's records
  // Entry i: what is known of file i's bytes and pixels. May be shorter than the file list
  // (a loaded results file): the files beyond it have unknown digests.
  std::vector<FileDigests> digests;
  // With tolerant matching, entry i is file i's tolerant record (image/tolerant_record.h),
  // which the tolerant pass compares; may be shorter, or hold nulls, where that record is not
  // known: the tolerant pass then takes the file's own record.
  std::vector<RecordPtr> tolerant_records;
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

  // Typed lookups of a row's pair and a pair's files: null outside the lists, so a caller
  // never indexes past them by hand. side 1 is the pair's first file, 2 its second.
  const PairEntry* PairAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < pairs.size()
               ? &pairs[static_cast<std::size_t>(row)]
               : nullptr;
  }
  const WorkingFile* FileAt(std::int32_t file) const {
    return file >= 0 && static_cast<std::size_t>(file) < files.size()
               ? &files[static_cast<std::size_t>(file)]
               : nullptr;
  }
  // The record of file `file`; null outside the list or for a file without one.
  const CompactRecord* RecordAt(std::int32_t file) const {
    return file >= 0 && static_cast<std::size_t>(file) < fingerprints.size() &&
                   static_cast<std::size_t>(file) < files.size()
               ? fingerprints[static_cast<std::size_t>(file)].get()
               : nullptr;
  }
  // What the tolerant pass compares of file `file` (an index into the fingerprint list).
  const RecordPtr& TolerantRecordOf(std::size_t file) const {
    return file < tolerant_records.size() && tolerant_records[file] ? tolerant_records[file]
                                                                    : fingerprints[file];
  }
  static std::int32_t FileIndexOf(const PairEntry& pair, int side) {
    return side == 1 ? pair.first : pair.second;
  }
  const WorkingFile* FileOf(const PairEntry& pair, int side) const {
    return FileAt(FileIndexOf(pair, side));
  }
  // The file on `side` of row `row`'s pair; null when either lookup falls outside its list.
  const WorkingFile* FileOfRow(int row, int side) const {
    const PairEntry* pair = PairAt(row);
    return pair == nullptr ? nullptr : FileOf(*pair, side);
  }

  void Clear() {
    files.clear();
    fingerprints.clear();
    digests.clear();
    tolerant_records.clear();
    pairs.clear();
    rows.Clear();
    orientations.clear();
    removed_pairs.clear();
    decided_pairs.clear();
  }
};

}  // namespace duovex
