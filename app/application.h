#pragma once
// The program-wide state of one Duovex process: settings, the folder lists, the
// fingerprint database, the run's working sets and the status outputs. `main` builds one and
// passes it by reference; tests build as many as they like, each rooted in its own folder.

#include <string>

#include "app/live_limit.h"
#include "core/folder_list.h"
#include "core/run_observer.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/working_sets.h"
#include "db/database.h"
#include "db/loading_phase.h"
#include "decisions/decision_state.h"
#include "removal/remote_plan.h"

namespace duovex {

// What the last run found, for the front ends' closing summaries. A phase that did not finish
// leaves its counts at 0.
struct RunCounts {
  long long files_found = 0;  // the file list the first phase made
  LoadingCounts loading;
  long long pairs = 0;
  long long decided_hidden = 0;   // pairs the person's decisions left out of the list
  long long decided_shown = 0;    // decided pairs kept in the list, marked ("Show decided pairs")
  long long remote_pictures = 0;  // other machines' pictures the run compared (remote records)
};

class Application {
 public:
  // exe_folder plays the executable's folder; a trailing separator is added when missing.
  Application(std::string exe_folder, RunObserver& observer);

  const std::string& exe_folder() const { return exe_folder_; }
  std::string data_folder() const { return exe_folder_ + "Data/"; }

  // Start-up: LoadSettings (creates Data/ and the garbage folder), then OpenDatabase.
  void Start();
  // Shut-down: CloseDatabase, then SaveSettings. The folder lists are saved by the caller
  // (the main window saves them when it is destroyed, the command line never changes them).
  void Shutdown();

  RunObserver& observer;  // the front end that shows what happens
  Settings settings;
  FolderList scanned;            // "Scanned Folders", tag 1
  FolderList fresh;              // "New Folders", tag 10
  FolderList excluded;           // "Exclude Folders", tag 100
  FolderList protected_folders;  // "Protected Folders": files under them are never removed
  FolderList preferred_folders;  // "Preferred Folders": the keeper rules' folders, first first
  Database database;
  WorkingSets sets;
  Status status;
  RunCounts last_run;
  // The space the last removal action freed ("Freed 1.2 MB."), when it used the garbage
  // folder's extras (folder structure, sidecars, links); empty otherwise.
  std::string last_removal_space;
  DecisionState decisions;  // Data/Decisions (app/decisions.h)
  LiveLimit live_limit;     // the last run's pairs up to a loose bound (app/live_limit.h)
  // Whether a scan compares the database's remote records too (there are none unless bundles
  // of other machines were imported, so a database without them scans as it always did).
  bool compare_remote = true;
  // What a removal plan checks of each of those files the last run compared, by "host:/path".
  RemoteFacts remote_facts;

 private:
  std::string exe_folder_;
};

// The folder of the running executable (from /proc/self/exe), with a trailing separator.
std::string ExecutableFolder();

}  // namespace duovex
