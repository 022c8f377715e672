#pragma once
// The pair viewer of the Results page without its window: panel captions, labels and the
// preview drawing, sent through the toolkit services.

#include "core/settings.h"
#include "core/toolkit.h"
#include "core/working_sets.h"

namespace duovex {

// index -1 clears both panels.
void ShowPair(Toolkit& toolkit, const WorkingSets& sets, const Settings& settings, int index);

}  // namespace duovex
