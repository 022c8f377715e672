#include "results/pair_viewer.h"

namespace duovex {

void ShowPair(Toolkit& toolkit, const WorkingSets& sets, const Settings& settings, int index) {
  // Placeholder until the viewer lands.
  (void)sets, (void)settings, (void)index;
  toolkit.PreviewClear(Control::Image1);
  toolkit.PreviewClear(Control::Image2);
}

}  // namespace duovex
