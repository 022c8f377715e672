#include "results/result_list.h"

namespace duovex {

void PrepareResults(Status& status, WorkingSets& sets, const Settings& settings) {
  // Placeholder until the results phase lands.
  (void)sets, (void)settings;
  status.Log(": Preparing Results Started");
  status.SetMaximum(1);
  status.SetProgress(1);
  status.toolkit().TrayBalloon("Comparing completed", "No duplicates found");
  status.Log(": Preparing Results Completed");
}

}  // namespace duovex
