#pragma once
// Content digests on demand for the files of listed pairs whose digest is not known (a record
// reused from an older database, a loaded results file): the file's bytes are read, never
// decoded, so an identical file can be told apart without a new fingerprint.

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

}  // namespace duovex
