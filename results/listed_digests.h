#pragma once
// Content digests on demand for the files of listed pairs whose digest is not known (a record
// reused from an older database, a loaded results file): the file's bytes are read, never
// decoded, so an identical file can be told apart without a new fingerprint.

#include <cstddef>
#include <optional>

#include "core/run_observer.h"
#include "core/working_sets.h"
#include "db/database.h"

namespace duovex {

// Fills sets.digests[i].content for every file of sets.pairs that lacks it and can be read.
// The database keeps the digest too, with the record the run shares, but only while the file
// still is what its stamp says (unchanged before and after the read): a digest must never
// describe other bytes than its record. Lets the front end process messages after each file
// read. Returns how many files were read.
int CompleteListedContentDigests(RunObserver& observer, WorkingSets& sets, Database& database);

// The content digest of file `file` of the sets, only while it still describes the file's bytes:
// the database holds the record the run shares, with a stamp the file still matches now (as the
// loading phase judges a stamp). Nothing otherwise, so the caller reads the file itself: a file
// changed since the run took its digest never passes for its old bytes.
std::optional<Digest128> TrustedContentDigest(const WorkingSets& sets, const Database& database,
                                              std::size_t file);

}  // namespace duovex
