#pragma once
// Phase 2 of a run: gives every collected file a fingerprint record, reused from the database
// when the file is unchanged or freshly computed, and builds the fingerprint list.

#include <cstdint>

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"
#include "db/database.h"
#include "db/file_size.h"

namespace duovex {

// The phase. Interval saves follow AutoSaveInterval while AllowAutoSaving is on; the final
// save always happens. The files are decoded on `Settings::Threads` workers (one: on the
// calling thread, file after file); whatever the count, each file is decided (reused,
// fingerprinted or dropped) in list order by the calling thread, with the same outcome. A stop
// request (Status::RequestCancel) ends it after the current file: what was fingerprinted so far is
// sorted and saved, then Cancelled is rethrown; files the workers decoded ahead are not used.
// Returns how the files of a completed phase went.
struct LoadingCounts {
  long long fingerprinted = 0;  // decoded and fingerprinted now
  long long reused = 0;         // taken from the database unchanged
  long long failed = 0;         // dropped: unreadable or not a picture
  // Of the reused, those decoded all the same for the tolerant record they lacked.
  long long decoded_for_tolerant = 0;
};
LoadingCounts LoadFiles(Status& status, WorkingSets& sets, Database& database,
                        const Settings& settings);

// The stamp a record made now from a file in `state` gets. A file modified within the last
// two seconds of `now_ns` gets a time that matches nothing, so it is fingerprinted once more.
FileStamp MakeStamp(const FileState& state, bool cut_fields, std::int64_t now_ns);

}  // namespace duovex
