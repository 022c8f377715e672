#pragma once
// Phase 2 of a run: gives every collected file a fingerprint record, reused from the database
// when the file is unchanged or freshly computed, and builds the fingerprint list.

#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"
#include "db/database.h"

namespace duovex {

void LoadFiles(Status& status, WorkingSets& sets, Database& database, const Settings& settings);

}  // namespace duovex
