#pragma once
// Pictures in Pics/, a garbage folder, a journal and a home trash, all in one temporary folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "removal/removal.h"
#include "removal/undo.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {

struct RemovalHome {
  TempFolder folder;
  RecordingObserver observer;
  Status status{observer};
  Settings settings;
  RemovalSetup setup;
  std::string pics = folder.MakeFolder("Pics") + "/";

  explicit RemovalHome(RemovalMethod method = RemovalMethod::kGarbage) {
    settings.AllowGarbage = method != RemovalMethod::kErased;
    settings.UseSystemTrash = method == RemovalMethod::kTrash;
    settings.Garbage = folder.MakeFolder("Garbage");
    setup.journal_path = folder.path() + kRemovalJournalName;
    setup.trash = {.data_home = folder.path() + "data", .uid = ::getuid()};
  }
  // A picture whose bytes are its name.
  std::string Picture(const std::string& name) { return folder.Write("Pics/" + name, name); }
  // One removal action over the given files; every removal must succeed.
  void Remove(const std::vector<std::string>& names) {
    RemovalAction action(status, settings, setup);
    for (const std::string& name : names) {
      ASSERT_EQ(action.Remove(pics + name), std::nullopt) << name;
    }
  }
  UndoOutcome Undo(bool all = false) { return UndoRemovals(setup.journal_path, all); }
  bool Back(const std::string& name) { return ReadFile(pics + name) == name; }
};

}  // namespace duovex::test
