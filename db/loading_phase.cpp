#include "db/loading_phase.h"

namespace duovex {

void LoadFiles(Status& status, WorkingSets& sets, Database& database, const Settings& settings) {
  // Placeholder until the loading phase lands.
  (void)sets, (void)database, (void)settings;
  status.SetMaximum(0);
  status.Log(": Loading Files Started");
  status.Log(": Loading Files Completed");
  status.SetMaximum(100);
  status.SetProgress(100);
}

}  // namespace duovex
