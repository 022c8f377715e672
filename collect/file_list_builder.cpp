#include "collect/file_list_builder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "collect/collected_file.h"
#include "collect/file_identity.h"
#include "collect/file_list_merge.h"
#include "collect/scan_folder.h"
#include "collect/walk_ahead.h"
#include "core/parallel_work.h"

namespace duovex {
namespace {

struct TaggedList {
  const FolderList& list;
  std::int32_t tag;
};

int GaugeMaximumFor(const FolderList& scanned, const FolderList& fresh,
                    const FolderList& excluded) {
  const std::int64_t entries = std::int64_t{scanned.Count()} + fresh.Count() + excluded.Count();
  return static_cast<int>(std::min<std::int64_t>(2 * entries, INT_MAX));
}

void ToWorkingFiles(const CollectedList& list, std::vector<WorkingFile>& files,
                    ParallelWork* work) {
  files.clear();
  if (!work) {
    files.reserve(list.size());
    for (CollectedFile* file : list) {
      WorkingFile working{.path = std::move(file->path)};
      working.SetTag(file->tag);
      files.push_back(std::move(working));
    }
    return;
  }
  files.resize(list.size());
  work->ForEachPart(list.size(), 4096, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      files[i].path = std::move(list[i]->path);
      files[i].SetTag(list[i]->tag);
    }
  });
}

}  // namespace

void MakeFileList(Status& status, WorkingSets& sets, const FolderList& scanned,
                  const FolderList& fresh, const FolderList& excluded, bool extra_formats,
                  bool raw_formats, int threads) {
  status.StartStep(Step::kMakingFileList);
  status.Log(": Making FileList Started");

  if (fresh.Count() == 0) {
    // Without new folders there is nothing to compare against: nothing is scanned at all.
    status.SetMaximum(100);
  } else {
    status.SetMaximum(GaugeMaximumFor(scanned, fresh, excluded));

    CollectedFiles files;
    // The start command hands over an empty list; anything already in it still takes part in
    // the sort and the merge, only without a known file identity.
    for (WorkingFile& file : sets.files) {
      files.push_back({.path = std::move(file.path), .tag = file.Tag()});
    }

    // New folders first: the order only matters for the gauge, the merge decides the tags.
    const TaggedList lists[] = {{fresh, kTagNew}, {scanned, kTagScanned}, {excluded, kTagExcluded}};
    const auto options_of = [&](const FolderEntry& entry, std::int32_t tag) {
      return WalkOptions{.include_subfolders = entry.checked,
                         .tag = tag,
                         .extra_formats = extra_formats,
                         .raw_formats = raw_formats};
    };
    std::optional<ParallelWork> work;
    std::optional<WalkAhead> ahead;
    std::size_t first_of_list[std::size(lists)] = {};
    if (threads > 1) {
      std::vector<AheadEntry> entries;
      for (std::size_t l = 0; l < std::size(lists); ++l) {
        first_of_list[l] = entries.size();
        for (int i = 0; i < lists[l].list.Count(); ++i) {
          const FolderEntry entry = lists[l].list.at(i);
          entries.push_back({.path = entry.path, .options = options_of(entry, lists[l].tag)});
        }
      }
      work.emplace(threads);
      ahead.emplace(*work, std::move(entries));
    }
    for (std::size_t l = 0; l < std::size(lists); ++l) {
      const TaggedList& tagged = lists[l];
      // By index and by copy: message handlers run inside the walk, and the lists must not be
      // able to pull an entry out from under it even if a front end forgot to lock them. An
      // entry that is not the one read ahead at its place is walked here.
      for (int i = 0; i < tagged.list.Count(); ++i) {
        const FolderEntry entry = tagged.list.at(i);
        const WalkOptions options = options_of(entry, tagged.tag);
        const std::size_t number = first_of_list[l] + static_cast<std::size_t>(i);
        const bool read_ahead = ahead &&
                                (l + 1 == std::size(lists) || number < first_of_list[l + 1]) &&
                                ahead->Holds(number, entry.path, options);
        if (read_ahead) {
          ahead->Take(number, status, files);
        } else {
          ScanFolder(status, files, entry.path, entry.checked, tagged.tag, extra_formats,
                     raw_formats);
        }
        status.AddProgress(1);
        status.ProcessMessages();
        status.ThrowIfCancelled();
      }
    }
    ahead.reset();

    CollectedList list = work ? SortCollectedFiles(files, *work) : SortCollectedFiles(files);
    if (work) {
      MergeCollectedFiles(list, *work);
    } else {
      MergeCollectedFiles(list);
    }
    KeepOnePathPerFile(list);
    ToWorkingFiles(list, sets.files, work ? &*work : nullptr);
  }

  status.SetProgress(status.Maximum());
  status.Log(": Making FileList Completed");
}

}  // namespace duovex
