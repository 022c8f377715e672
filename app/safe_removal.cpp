/*
 * Gathers from the application what removals and their undo need; both derive the journal path the
 * same way, so undo looks where removals were set up to record.
 */
#include "app/safe_removal.h"

namespace duovex {

std::string RemovalJournalPath(const std::string& home) {
  return home + "Data/" + kRemovalJournalName;
}

std::string RemovalJournalPath(const Application& app) {
  return RemovalJournalPath(app.exe_folder());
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
