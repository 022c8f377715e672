#pragma once
// Phase 2 of a run: gives every collected file a fingerprint record, reused from the database
// when the file is unchanged or freshly computed, and builds the fingerprint list.

#include <string>

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"
#include "db/database.h"
#include "db/file_size.h"

namespace duovex {

// The phase. Interval saves follow AutoSaveInterval while AllowAutoSaving is on; the final
// save always happens. A stop request (Status::RequestCancel) ends it after the current file:
// what was fingerprinted so far is sorted and saved, then Cancelled is rethrown.
void LoadFiles(Status& status, WorkingSets& sets, Database& database, const Settings& settings);

// The work on file `position` of the working file list: appends exactly one record to the
// fingerprint list, or throws and appends nothing.
void ProcessFile(Status& status, WorkingSets& sets, Database& database, const Settings& settings,
                 int position);

// The stamp a record made now from a file in `state` gets. A file modified within the last
// two seconds of `now_ns` gets a time that matches nothing, so it is fingerprinted once more.
FileStamp MakeStamp(const FileState& state, bool cut_fields, std::int64_t now_ns);

// Decodes the file and fingerprints it, FileSize included. Touches no shared state, so it can
// later run on several threads while the commits stay in file order. Throws the decoder's
// error, or Error "BUG!" when the image is too small to fingerprint. `extra_formats` as for
// LoadImageAsBitmap.
FingerprintRecord FingerprintFile(Toolkit& toolkit, const std::string& path, bool cut_fields,
                                  bool extra_formats = false);

}  // namespace duovex
