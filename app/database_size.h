#pragma once
// The size of the database files, reported after runs, loads and optimisations.

#include <cstdint>
#include <string>

#include "core/run_observer.h"

namespace duovex {

// Sum of the sizes of DBase.nmb, DBase.idb and DBase.lst in data_folder; missing files and
// folders of those names count 0.
std::int64_t DatabaseSizeBytes(const std::string& data_folder);
void ReportDatabaseSize(RunObserver& observer, const std::string& data_folder);

}  // namespace duovex
