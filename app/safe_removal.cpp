#include "app/safe_removal.h"

namespace duovex {

std::string RemovalJournalPath(const std::string& home) {
  return home + "Data/" + kRemovalJournalName;
}

std::string RemovalJournalPath(const Application& app) {
  return RemovalJournalPath(app.exe_folder());
}

std::string RemovalPlanFolder(const Application& app) { return app.data_folder() + "Plans"; }

RemovalSetup RemovalSetupOf(const Application& app) {
  RemovalSetup setup{.journal_path = RemovalJournalPath(app),
                     .protected_folders = app.protected_folders.entries(),
                     .trash = TrashHome::FromEnvironment()};
  // Where a removed file keeps its place in the garbage folder: below the scanned or new
  // folder it came from, whether or not that entry's subfolders were scanned.
  for (const FolderList* list : {&app.scanned, &app.fresh}) {
    for (const FolderEntry& entry : list->entries()) setup.roots.push_back(entry.path);
  }
  // Other machines' files of the run go into removal plans, next to the journal.
  if (!app.remote_facts.empty()) {
    setup.plan_folder = RemovalPlanFolder(app);
    setup.remote_facts = &app.remote_facts;
  }
  return setup;
}

void LogRemoteHolds(Status& status, const RemoteHolds& holds) {
  for (const std::string& line : holds.Remarks()) status.Log(": " + line);
}

UndoOutcome UndoRemovalsOf(const Application& app, bool all) {
  return UndoRemovals(RemovalJournalPath(app), all);
}

}  // namespace duovex
