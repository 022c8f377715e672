#pragma once
// The current local time as the trash's information files and the removal journal write it.

#include <string>

namespace duovex {

// YYYY-MM-DDThh:mm:ss in the local time zone.
std::string LocalTimeText();

}  // namespace duovex
