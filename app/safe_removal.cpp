#include "app/safe_removal.h"

namespace duovex {

std::string RemovalJournalPath(const Application& app) {
  return app.data_folder() + kRemovalJournalName;
}

RemovalSetup RemovalSetupOf(const Application& app) {
  return {.journal_path = RemovalJournalPath(app),
          .protected_folders = app.protected_folders.entries(),
          .trash = TrashHome::FromEnvironment()};
}

UndoOutcome UndoRemovalsOf(const Application& app, bool all) {
  return UndoRemovals(RemovalJournalPath(app), all);
}

}  // namespace duovex
