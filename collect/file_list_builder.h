#pragma once
// Phase 1 of a run: collects the image files of the three folder lists into the working file
// list with their source tags, sorted, merged, without excluded files and with one path per
// file (collect/file_identity.h). `extra_formats` adds the extensions after the first five of
// kImageExtensions (collect/scan_folder.h), `raw_formats` the camera RAW ones. With more than
// one thread the folders are read on the pool's threads (collect/walk_ahead.h); the list, the
// log and the messages pumped are the same as with one.

#include "core/folder_list.h"
#include "core/status.h"
#include "core/working_sets.h"

namespace duovex {

void MakeFileList(Status& status, WorkingSets& sets, const FolderList& scanned,
                  const FolderList& fresh, const FolderList& excluded, bool extra_formats = false,
                  bool raw_formats = false, int threads = 1);

}  // namespace duovex
