/*
 * Gives each file step a fixed lowercase label; a value outside the enumeration leaves the switch
 * and yields "step".
 */
#include "db/file_steps.h"

namespace duovex {

const char* FileStepName(FileStep step) {
  switch (step) {
    case FileStep::kCreate: return "create";
    case FileStep::kWrite: return "write";
    case FileStep::kSync: return "fsync";
    case FileStep::kRename: return "rename";
    case FileStep::kRemove: return "remove";
    case FileStep::kSyncFolder: return "fsync folder";
  }
  return "step";
}

}  // namespace duovex
