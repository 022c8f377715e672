/*
 * Turns the pairs of a run into the finished result list. PrepareResults has the working sets
 * checked before the steps that index them unchecked, then rates the files, and only then orders
 * each pair by those ratings and adds its line. Swapping and adding share one loop, so row k
 * describes pair k.
 */
#include "results/result_list.h"

#include <string>
#include <utility>

#include "core/error.h"
#include "core/path_parts.h"
#include "results/across_folders.h"
#include "results/camera_shots.h"
#include "results/rating.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

// With 3 files, indexes 0 to 2 pass, while -1 or 3 throws.
void CheckConsistent(const WorkingSets& sets) {
  if (sets.fingerprints.size() != sets.files.size()) {
    throw Error("The fingerprint list does not match the file list");
  }
  for (const RecordPtr& record : sets.fingerprints) {
    if (!record) throw Error("The fingerprint list has an empty entry");
  }
  const auto file_count = static_cast<std::int64_t>(sets.files.size());
  for (const PairEntry& pair : sets.pairs) {
    for (const std::int32_t file : {pair.first, pair.second}) {
      if (file < 0 || file >= file_count) {
        throw Error("List index out of bounds (" + std::to_string(file) + ")");
      }
    }
  }
}

// The rating replaces the source tag in the file's slot (read as a tag just before).
void RateFiles(WorkingSets& sets, const Settings& settings) {
  for (std::size_t i = 0; i < sets.files.size(); ++i) {
    WorkingFile& file = sets.files[i];
    // One pass only: a second would hand RateFile a rating where it expects the tag.
    file.SetRating(RateFile(file.path, *sets.fingerprints[i], file.slot, settings));
  }
}

}  // namespace

// Both indexes must lie inside the file list, as they are used unchecked here.
std::string ResultLine(const WorkingSets& sets, const PairEntry& pair) {
  return std::string(FileNameOf(sets.files[pair.first].path)) + " and " +
         std::string(FileNameOf(sets.files[pair.second].path)) + DecidedMark(pair.decided);
}

std::string DecidedMark(std::uint8_t decided) {
  switch (decided) {
    case kDecidedNotDuplicate: return " [Not a duplicate]";
    case kDecidedKeepAll: return " [Keep all]";
    default: return {};
  }
}

void PrepareResults(Status& status, WorkingSets& sets, const Settings& settings) {
  RunObserver& observer = status.observer();
  status.Log(": Preparing Results Started");
  // Filtering comes first, so a list it empties takes the early return below.
  if (settings.AcrossFoldersOnly) DropPairsWithinFolders(sets);
  if (sets.pairs.empty()) {
    status.SetMaximum(1);
    status.SetProgress(1);
    observer.ResultsReady(0);
    status.Log(": Preparing Results Completed");
    return;
  }
  CheckConsistent(sets);
  MarkCameraShots(sets);

  status.StartStep(Step::kPreparingResults);
  status.SetMaximum(100);
  ClearResultRows(observer, sets);

  RateFiles(sets, settings);

  const auto pair_count = static_cast<std::int64_t>(sets.pairs.size());
  // Rows are appended, so the chunks must run one at a time in ascending order to keep row k with
  // pair k.
  ForEachChunk(pair_count, [&](int, std::int64_t begin, std::int64_t end) {
    for (std::int64_t k = begin; k < end; ++k) {
      PairEntry& pair = sets.pairs[k];
      // Strictly greater: equal ratings keep the order the candidate search produced.
      if (sets.files[pair.second].Rating() > sets.files[pair.first].Rating()) {
        // Ratings 40 and 70 turn pair (3, 8) into (8, 3). This must precede ResultLine, which
        // names the files in pair order.
        std::swap(pair.first, pair.second);
      }
      AddResultRow(sets, ResultLine(sets, pair));
    }
    status.AddProgress(1);
    status.ProcessMessages();
  });

  observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
  SelectResultRow(observer, sets, 0);
  // The pair is only named: a front end that shows it decodes its previews, a headless one
  // decodes nothing.
  observer.PairToShow(0);
  observer.ResultsReady(pair_count);
  status.Log(": Preparing Results Completed");
}

}  // namespace duovex
