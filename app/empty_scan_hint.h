#pragma once
// Why a run found no files, when a second look at the same folders can tell: pictures whose
// formats are switched off, or pictures only in subfolders that the folder lists leave out.

#include <string>

#include "app/application.h"

namespace duovex {

// One sentence for a run that collected no file, or empty when the folders hold no picture in
// either way. Walks the checked-out lists again, so call it only after such a run.
std::string EmptyScanHint(Application& app);

}  // namespace duovex
