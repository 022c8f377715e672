#pragma once
// The pair viewer of the Results page without its window: panel captions, labels and the
// preview drawing, sent through the toolkit services.

#include "core/settings.h"
#include "core/toolkit.h"
#include "core/working_sets.h"

namespace duovex {

// index -1 (any negative index) clears both panels. Otherwise `index` must name a pair whose
// files are in the working sets (Error "List index out of bounds (N)" if not). The labels show
// the stored record; the preview is the file as it is now, or "Preview not available".
void ShowPair(Toolkit& toolkit, const WorkingSets& sets, const Settings& settings, int index);

}  // namespace duovex
