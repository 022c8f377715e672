#pragma once
// The "DataBase Size: " label of the Options page, shown after runs, loads and optimisations.

#include <cstdint>
#include <string>

#include "core/toolkit.h"

namespace duovex {

// Sum of the sizes of DBase.nmb, DBase.idb and DBase.lst in data_folder; missing files and
// folders of those names count 0.
std::int64_t DatabaseSizeBytes(const std::string& data_folder);
void ShowDatabaseSize(Toolkit& toolkit, const std::string& data_folder);

}  // namespace duovex
