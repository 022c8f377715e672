#include "app/settings_keeper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/application.h"
#include "core/error.h"
#include "core/settings_store.h"
#include "tests/db/step_kill.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

// An application over a home whose settings file holds `ini` (none for nullptr), with its
// settings and folder lists loaded as the desktop program loads them.
struct Home {
  test::TempFolder folder;
  RecordingObserver observer;
  Application app{folder.path(), observer};

  explicit Home(const char* ini) {
    if (ini != nullptr) folder.Write("Data/Options.ini", ini);
    Load(app);
  }
  std::string settings_path() const { return folder.path() + "Data/Options.ini"; }
  std::string Saved() const { return test::ReadFile(settings_path()); }
  void Load(Application& into) const {
    const SettingsStore store(folder.path());
    store.LoadSettings(into.settings);
    store.LoadFolderList(into.scanned, kScannedSection);
    store.LoadFolderList(into.fresh, kNewSection);
    store.LoadFolderList(into.excluded, kExcludedSection);
    store.LoadFolderList(into.protected_folders, kProtectedSection);
  }
  // What a clean exit writes: each list saved, then the settings, one file write each.
  void SaveAsCleanExit() const {
    const SettingsStore store(folder.path());
    store.SaveFolderList(app.scanned, kScannedSection);
    store.SaveFolderList(app.fresh, kNewSection);
    store.SaveFolderList(app.excluded, kExcludedSection);
    store.SaveFolderList(app.protected_folders, kProtectedSection, true);
    store.SaveSettings(app.settings);
  }
};

// Folders outside the temporary home, so that two homes write the same text.
void ChangeSome(Application& app, int round) {
  app.settings.DefDir = "/";
  app.settings.Garbage = "/";
  app.settings.Difference = 10 + round;
  app.settings.CutFields = round % 2 == 0;
  app.scanned.Add("/pictures/" + std::to_string(round), round % 2 == 1);
  if (round == 2) app.protected_folders.Add("/pictures/keep", true);
}

struct ExitCase {
  const char* name;
  const char* ini;  // nullptr: no settings file yet
};

// Saved once or after every change of a run, the file ends as a single clean exit at the end
// of that run leaves it: the same bytes, the sections in the same order, foreign lines kept.
TEST(SettingsKeeper, EverySaveWritesWhatACleanExitWould) {
  const ExitCase cases[] = {
      {.name = "first start, no file", .ini = nullptr},
      {.name = "empty file", .ini = ""},
      {.name = "lists before the settings, as a first exit leaves them",
       .ini = "[Scanned Folders]\nCount=1\nDir1=/a\nChecked1=1\n\n[New Folders]\nCount=0\n\n"
              "[Exclude Folders]\nCount=0\n\n[Duovex]\nDifference=7\n"},
      {.name = "settings first, a comment, an unknown key and section",
       .ini = "; mine\n[Duovex]\nDifference=3\nMine=1\n\n[Other]\nx=y\n\n"
              "[Scanned Folders]\nCount=0\n"},
      {.name = "protected list in use",
       .ini = "[Duovex]\nExtraFormats=0\n\n[Protected Folders]\nCount=1\nDir1=/k\nChecked1=0\n"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Home once(c.ini);
    Home often(c.ini);
    SettingsKeeper keeper(often.app);
    for (int round = 0; round < 3; ++round) {
      ChangeSome(once.app, round);
      ChangeSome(often.app, round);
      EXPECT_TRUE(keeper.Save(often.app));
    }
    once.SaveAsCleanExit();
    EXPECT_EQ(often.Saved(), once.Saved());
    EXPECT_EQ(keeper.TextOf(often.app), once.Saved());
    // The settings saved once more at shut-down, after the database closed, change nothing.
    SettingsStore(often.folder.path()).SaveSettings(often.app.settings);
    EXPECT_EQ(often.Saved(), once.Saved());
  }
}

TEST(SettingsKeeper, WritesOnlyWhatChanged) {
  Home home("[Duovex]\nDifference=3\n");
  home.SaveAsCleanExit();  // the file as the program writes it
  const std::string before = home.Saved();
  SettingsKeeper keeper(home.app);
  EXPECT_FALSE(keeper.Save(home.app));  // nothing changed: the file is not touched
  home.app.settings.Difference = 4;
  EXPECT_TRUE(keeper.Save(home.app));
  EXPECT_FALSE(keeper.Save(home.app));
  home.app.settings.Difference = 3;
  EXPECT_TRUE(keeper.Save(home.app));
  EXPECT_EQ(home.Saved(), before);
}

TEST(SettingsKeeper, AWriteProtectedFileStaysAsItWas) {
  Home home("[Duovex]\nDifference=3\n");
  ASSERT_EQ(::chmod(home.settings_path().c_str(), 0444), 0);
  SettingsKeeper keeper(home.app);
  home.app.settings.Difference = 9;
  try {
    keeper.Save(home.app);
    ADD_FAILURE() << "a write-protected file was replaced";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + home.settings_path());
  }
  EXPECT_EQ(home.Saved(), "[Duovex]\nDifference=3\n");
}

// A kill after any single step of a save leaves the last saved settings and lists, or the new
// ones, whole: never a part of a file, never the defaults.
TEST(SettingsKeeper, AKillAtAnyStepLeavesTheLastSavedSettings) {
  const auto first = [](Application& app) { ChangeSome(app, 0); };
  const auto second = [](Application& app) {
    ChangeSome(app, 1);
    app.settings.Garbage = "/tmp";
    app.excluded.Add("/pictures/skip", true);
  };
  // The steps of the second save, counted once without a kill.
  int steps = 0;
  std::string old_text;
  std::string new_text;
  {
    Home home(nullptr);
    SettingsKeeper keeper(home.app);
    first(home.app);
    keeper.Save(home.app);
    old_text = home.Saved();
    test::StepRecorder recorder;
    SettingsKeeper counting(home.app, &recorder);
    second(home.app);
    counting.Save(home.app);
    new_text = home.Saved();
    steps = static_cast<int>(recorder.steps.size());
  }
  ASSERT_GE(steps, 4);  // create, write, flush, rename (and the folder's flush)
  ASSERT_NE(old_text, new_text);

  for (int kill_after = 1; kill_after <= steps; ++kill_after) {
    SCOPED_TRACE("killed after step " + std::to_string(kill_after));
    Home home(nullptr);
    const test::ChildEnd end = test::RunInChild([&] {
      SettingsKeeper keeper(home.app);
      first(home.app);
      keeper.Save(home.app);
      test::KillAfterStep kill(kill_after);
      SettingsKeeper killed(home.app, &kill);
      second(home.app);
      killed.Save(home.app);
    });
    ASSERT_EQ(end, test::ChildEnd::kKilled);
    const std::string saved = home.Saved();
    EXPECT_TRUE(saved == old_text || saved == new_text) << saved;
    // The file is the new one from its rename on.
    Application reloaded(home.folder.path(), home.observer);
    home.Load(reloaded);
    const bool renamed = saved == new_text;
    EXPECT_EQ(reloaded.settings.Difference, renamed ? 11 : 10);
    EXPECT_EQ(reloaded.scanned.Count(), renamed ? 2 : 1);
    EXPECT_EQ(reloaded.excluded.Count(), renamed ? 1 : 0);
    // The next start saves over whatever the kill left half-written beside the file.
    reloaded.settings.Difference = 99;
    SettingsKeeper next(reloaded);
    EXPECT_TRUE(next.Save(reloaded));
    EXPECT_NE(home.Saved().find("Difference=99\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home.settings_path() + ".new"));
  }
}

}  // namespace
}  // namespace duovex
