#include "collect/file_list_builder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "collect/collected_file.h"
#include "collect/file_identity.h"
#include "collect/file_list_merge.h"
#include "collect/scan_folder.h"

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

}  // namespace

void MakeFileList(Status& status, WorkingSets& sets, const FolderList& scanned,
                  const FolderList& fresh, const FolderList& excluded, bool extra_formats,
                  bool raw_formats) {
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
    for (const TaggedList& tagged : lists) {
      // By index and by copy: message handlers run inside the walk, and the lists must not be
      // able to pull an entry out from under it even if a front end forgot to lock them.
      for (int i = 0; i < tagged.list.Count(); ++i) {
        const FolderEntry entry = tagged.list.at(i);
        ScanFolder(status, files, entry.path, entry.checked, tagged.tag, extra_formats,
                   raw_formats);
        status.AddProgress(1);
        status.ProcessMessages();
        status.ThrowIfCancelled();
      }
    }

    CollectedList list = SortCollectedFiles(files);
    MergeCollectedFiles(list);
    KeepOnePathPerFile(list);

    sets.files.clear();
    sets.files.reserve(list.size());
    for (CollectedFile* file : list) {
      WorkingFile working{.path = std::move(file->path)};
      working.SetTag(file->tag);
      sets.files.push_back(std::move(working));
    }
  }

  status.SetProgress(status.Maximum());
  status.Log(": Making FileList Completed");
}

}  // namespace duovex
