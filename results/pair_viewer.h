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

// A click on a preview: opens the first (which = 1) or second (which = 2) file of the selected
// pair with its associated program, its folder as the working folder. Nothing happens when
// there is no selection or the file no longer exists; nothing is ever reported.
void OpenPairFile(Toolkit& toolkit, const WorkingSets& sets, int which);

}  // namespace duovex
