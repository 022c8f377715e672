#include "compare/candidate_search.h"

namespace duovex {

void FindSimilarPairs(Status& status, WorkingSets& sets, const Settings& settings) {
  // Placeholder until the comparison engine lands.
  (void)status, (void)sets, (void)settings;
}

}  // namespace duovex
