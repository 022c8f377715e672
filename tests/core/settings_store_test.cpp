/*
 * Runs the settings store against real INI files in temporary folders and checks the loaded
 * fields, the folder lists or the exact text written. Most tests take the same path: put a
 * Data/Options.ini under a fresh home, load it, change a field, save, then read the text or load
 * it again. Optional keys must stay out of the file until first used and remain from then on. The
 * one-pass reading and writing of folder lists is compared with slower key-by-key versions on
 * seeded random files, and the last tests cover failures of the file system.
 */
#include "core/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <random>

#include "core/error.h"
#include "core/ini_file.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

using test::ReadFile;
using test::TempFolder;

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

// Writes the text as the home's settings file, replacing one already there, and loads it into
// default settings, so a field the text does not set keeps its default. The store used here is
// temporary; a test that goes on to save uses another store on the same home, and the two meet
// only in the file.
Settings LoadWith(const TempFolder& home, const std::string& ini_text) {
  home.Write("Data/Options.ini", ini_text);
  Settings s;
  SettingsStore(home.path()).LoadSettings(s);
  return s;
}

TEST(SettingsStore, FirstStartCreatesFoldersAndUsesDefaults) {
  TempFolder home;
  Settings s;
  // Nothing has been written under the home yet, so loading itself has to create both folders.
  SettingsStore(home.path()).LoadSettings(s);
  EXPECT_TRUE(IsFolder(home.path() + "Data"));
  EXPECT_TRUE(IsFolder(home.path() + "Garbage"));
  EXPECT_EQ(s.Difference, 13);
  EXPECT_DOUBLE_EQ(s.HWMlp, 1.1);
  // The home path ends with a separator and is kept that way here, while the garbage folder is
  // stored without one.
  EXPECT_EQ(s.DefDir, home.path());
  EXPECT_EQ(s.Garbage, home.path() + "Garbage");
  EXPECT_TRUE(s.AllowAutoSaving);
  EXPECT_EQ(s.AutoSaveInterval, 500);
  EXPECT_TRUE(s.AllowGarbage);
  EXPECT_TRUE(s.FileSizeIsGood);
  EXPECT_TRUE(s.ResolutionIsGood);
  EXPECT_EQ(s.ResolutionEffectOnRating, 5);
  EXPECT_EQ(s.ProcessPriority, 0);
  EXPECT_FALSE(s.CutFields);
  EXPECT_EQ(s.OptionsListPosition, 0);
}

TEST(SettingsStore, FirstSavedFileHasExactText) {
  TempFolder home;
  SettingsStore store(home.path());
  Settings s;
  store.LoadSettings(s);
  FolderList empty;
  // The order of these calls fixes the order of the sections, because a section the file lacks is
  // added at its end. The settings are saved last and so come last.
  store.SaveFolderList(empty, kScannedSection);
  store.SaveFolderList(empty, kNewSection);
  store.SaveFolderList(empty, kExcludedSection);
  store.SaveSettings(s);
  // Sections are separated by one blank line, switches are written as 1 or 0, and the optional
  // keys tested further down are absent because nothing has used them.
  const std::string expected =
      "[Scanned Folders]\nCount=0\n\n[New Folders]\nCount=0\n\n[Exclude Folders]\nCount=0\n\n"
      "[Duovex]\nDifference=13\nAutoSaveInterval=500\nHWMlp=1.1\nDefDir=" +
      home.path() + "\nAllowAutoSaving=1\nAllowGarbage=1\nGarbage=" + home.path() +
      "Garbage\nFileSizeIsGood=1\nResolutionIsGood=1\nResolutionEffectOnRating=5\n"
      "ProcessPriority=0\nCutFields=0\nOptionsListPosition=0\n";
  EXPECT_EQ(ReadFile(store.settings_path()), expected);
}

// One row: a line of the file and the value it must load as. One of the two member pointers is set
// and the other is null, which tells the loop which kind of field to compare; for a switch, any
// expected value but 0 means on.
struct ValueCase {
  const char* line;
  int Settings::*int_field;
  bool Settings::*bool_field;
  long expected;
};

TEST(SettingsStore, ValuesParseAndCorrectAsTheTableSays) {
  // Three rules show in the rows. A number outside the field's range goes to the nearest bound, as
  // 250 to 200 and 3 to 10. Text that is not wholly a number, or one too large, gives the default,
  // so 12abc is 13 and not 12. Hexadecimal is accepted after 0x or $, so both forms of 1F give 31.
  // A switch is on for any number other than 0, and a word such as yes leaves it at its default.
  const ValueCase cases[] = {
      {.line = "Difference=250",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 200},
      {.line = "Difference=-5",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 0},
      {.line = "Difference=0x1F",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 31},
      {.line = "Difference=$1f",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 31},
      {.line = "Difference=   -0",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 0},
      {.line = "Difference=12abc",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 13},
      {.line = "Difference=99999999999",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 13},
      {.line = "Difference=",
       .int_field = &Settings::Difference,
       .bool_field = nullptr,
       .expected = 13},
      {.line = "AutoSaveInterval=3",
       .int_field = &Settings::AutoSaveInterval,
       .bool_field = nullptr,
       .expected = 10},
      {.line = "AutoSaveInterval=50000",
       .int_field = &Settings::AutoSaveInterval,
       .bool_field = nullptr,
       .expected = 50000},
      {.line = "ResolutionEffectOnRating=11",
       .int_field = &Settings::ResolutionEffectOnRating,
       .bool_field = nullptr,
       .expected = 10},
      {.line = "ProcessPriority=7",
       .int_field = &Settings::ProcessPriority,
       .bool_field = nullptr,
       .expected = 2},
      {.line = "OptionsListPosition=9",
       .int_field = &Settings::OptionsListPosition,
       .bool_field = nullptr,
       .expected = 9},
      {.line = "CutFields=yes",
       .int_field = nullptr,
       .bool_field = &Settings::CutFields,
       .expected = 0},
      {.line = "CutFields=2",
       .int_field = nullptr,
       .bool_field = &Settings::CutFields,
       .expected = 1},
      {.line = "cutfields=1",
       .int_field = nullptr,
       .bool_field = &Settings::CutFields,
       .expected = 1},
      {.line = "AllowGarbage=0",
       .int_field = nullptr,
       .bool_field = &Settings::AllowGarbage,
       .expected = 0},
  };
  for (const ValueCase& c : cases) {
    // A new home for each row, so no value from an earlier row can be left in the file.
    TempFolder home;
    // The lower-case section name and the CR LF ends are deliberate: each row also relies on names
    // matching in any case and on the CR not becoming part of the value.
    const Settings s = LoadWith(home, std::string("[duovex]\r\n") + c.line + "\r\n");
    if (c.int_field) {
      EXPECT_EQ(s.*c.int_field, c.expected) << c.line;
    }
    if (c.bool_field) {
      EXPECT_EQ(s.*c.bool_field, c.expected != 0) << c.line;
    }
  }
}

TEST(SettingsStore, HWMlpReadsBothSeparatorsAndWritesGeneralNotation) {
  TempFolder home;
  // A comma is taken as the decimal separator too, so 1,25 loads as 1.25 and not as 1 or as the
  // default.
  EXPECT_DOUBLE_EQ(LoadWith(home, "[Duovex]\nHWMlp=1,25\n").HWMlp, 1.25);
  EXPECT_DOUBLE_EQ(LoadWith(home, "[Duovex]\nHWMlp=1.5\n").HWMlp, 1.5);
  // Neither a word nor an empty value is read as 0; both give the default of 1.1.
  EXPECT_DOUBLE_EQ(LoadWith(home, "[Duovex]\nHWMlp=abc\n").HWMlp, 1.1);
  EXPECT_DOUBLE_EQ(LoadWith(home, "[Duovex]\nHWMlp=\n").HWMlp, 1.1);
  // At most 15 significant digits and no trailing zeros. With 17 digits the nearest double to 1.1
  // would print as 1.1000000000000001.
  EXPECT_EQ(FormatIniFloat(1.1), "1.1");
  EXPECT_EQ(FormatIniFloat(1.0), "1");
  EXPECT_EQ(FormatIniFloat(1.23), "1.23");
  EXPECT_EQ(FormatIniFloat(1.0 / 3.0), "0.333333333333333");
}

TEST(SettingsStore, MissingFoldersFallBackToTheExecutableFolder) {
  TempFolder home;
  // Both paths parse well but lead nowhere, so each is replaced by its default; for the garbage
  // folder that default must also be created.
  const Settings s = LoadWith(home, "[Duovex]\nDefDir=/no/such/folder\nGarbage=/no/such/trash\n");
  EXPECT_EQ(s.DefDir, home.path());
  EXPECT_EQ(s.Garbage, home.path() + "Garbage");
  EXPECT_TRUE(IsFolder(home.path() + "Garbage"));
}

TEST(SettingsStore, UnknownKeysSurviveAndKeysAreReplacedWhereTheyStand) {
  TempFolder home;
  // WindowLeft and the section Other mean nothing to the store. They stand before and after the
  // key that changes, so lost or reordered lines would show.
  home.Write("Data/Options.ini", "[Duovex]\nWindowLeft=17\nDifference=20\n[Other]\nx=1\n");
  SettingsStore store(home.path());
  Settings s;
  store.LoadSettings(s);
  s.Difference = 42;
  store.SaveSettings(s);
  const std::string text = ReadFile(store.settings_path());
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix.
  // Difference is changed in its own place, while AutoSaveInterval, which the file did not have,
  // is added behind the last key of the section and still before the next one.
  EXPECT_EQ(text.rfind("[Duovex]\nWindowLeft=17\nDifference=42\nAutoSaveInterval=500\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("[Other]\nx=1\n"), std::string::npos);
}

// ExtraFormats is optional: absent it reads as off and is not written (the saved file above has
// no such line); once on, it is written and stays in the file, so switching it off sticks.
TEST(SettingsStore, ExtraFormatsIsWrittenOnlyOnceUsed) {
  struct Case {
    const char* line;
    bool expected;
  };
  // An empty line stands for the absent key. Any number but 0 is on, so 2 counts as on, while yes
  // is not a number and reads as off.
  const Case cases[] = {
      {.line = "", .expected = false},
      {.line = "ExtraFormats=1\n", .expected = true},
      {.line = "ExtraFormats=2\n", .expected = true},
      {.line = "ExtraFormats=yes\n", .expected = false},
      {.line = "ExtraFormats=0\n", .expected = false},
  };
  for (const Case& c : cases) {
    TempFolder home;
    EXPECT_EQ(LoadWith(home, std::string("[Duovex]\n") + c.line).ExtraFormats, c.expected)
        << c.line;
  }

  TempFolder home;
  SettingsStore store(home.path());
  Settings s = LoadWith(home, "[Duovex]\nDifference=20\n");
  // Saved while the option is still at its default and the file does not mention it, the one state
  // in which the key is left out.
  store.SaveSettings(s);
  EXPECT_EQ(ReadFile(store.settings_path()).find("ExtraFormats"), std::string::npos);
  s.ExtraFormats = true;
  store.SaveSettings(s);
  // The new key goes behind OptionsListPosition, the last of the keys that are always written.
  EXPECT_NE(ReadFile(store.settings_path()).find("OptionsListPosition=0\nExtraFormats=1\n"),
            std::string::npos);
  // Off is the default again, but the key now stands in the file. Leaving it out of this save
  // would keep the old line with 1, and the next load would switch the option on again.
  s.ExtraFormats = false;
  store.SaveSettings(s);
  EXPECT_NE(ReadFile(store.settings_path()).find("\nExtraFormats=0\n"), std::string::npos);
  Settings reloaded;
  store.LoadSettings(reloaded);
  EXPECT_FALSE(reloaded.ExtraFormats);
}

// The trash option and the protected-folder list are written only once used, so a settings
// file of a user who never touched them stays byte for byte as it was.
TEST(SettingsStore, TrashAndProtectedFoldersAreWrittenOnlyOnceUsed) {
  TempFolder home;
  SettingsStore store(home.path());
  Settings s = LoadWith(home, "[Duovex]\nDifference=20\n");
  EXPECT_FALSE(s.UseSystemTrash);
  store.SaveSettings(s);
  const FolderList none;
  // With the last argument true, an empty list creates no section when the file has none. The same
  // call near the end of the test finds the section there and empties it.
  store.SaveFolderList(none, kProtectedSection, true);
  const std::string untouched = ReadFile(store.settings_path());
  EXPECT_EQ(untouched.find("UseSystemTrash"), std::string::npos);
  // The search is for the bare section name, so a heading without entries would be caught as well.
  EXPECT_EQ(untouched.find(kProtectedSection), std::string::npos);

  s.UseSystemTrash = true;
  store.SaveSettings(s);
  FolderList kept;
  // Added as checked, so the reload below proves that the flag is stored along with the path.
  kept.Add("/photos/originals", true);
  store.SaveFolderList(kept, kProtectedSection, true);
  EXPECT_NE(ReadFile(store.settings_path()).find("\nUseSystemTrash=1\n"), std::string::npos);
  Settings reloaded;
  store.LoadSettings(reloaded);
  EXPECT_TRUE(reloaded.UseSystemTrash);
  FolderList loaded;
  store.LoadFolderList(loaded, kProtectedSection);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.at(0).path, "/photos/originals");
  EXPECT_TRUE(loaded.at(0).checked);

  // Emptied again, the section stays with Count=0, so the emptying sticks.
  store.SaveFolderList(none, kProtectedSection, true);
  // Loaded into a new list, because the count of 0 has to come from the file and not from a list
  // that was empty already.
  FolderList emptied;
  store.LoadFolderList(emptied, kProtectedSection);
  EXPECT_EQ(emptied.Count(), 0);
  EXPECT_NE(ReadFile(store.settings_path()).find("[Protected Folders]\nCount=0\n"),
            std::string::npos);
}

// Threads likewise: absent it reads as 0 (one per core) and is not written; a value out of
// range is corrected on loading.
TEST(SettingsStore, ThreadsIsWrittenOnlyOnceUsed) {
  struct Case {
    const char* line;
    std::int32_t expected;
  };
  // A negative number goes up to 0 and 100000 comes down to kMaxThreads, while a word gives the
  // default, which is also 0.
  const Case cases[] = {
      {.line = "", .expected = 0},
      {.line = "Threads=3\n", .expected = 3},
      {.line = "Threads=-2\n", .expected = 0},
      {.line = "Threads=100000\n", .expected = kMaxThreads},
      {.line = "Threads=many\n", .expected = 0},
  };
  for (const Case& c : cases) {
    TempFolder home;
    EXPECT_EQ(LoadWith(home, std::string("[Duovex]\n") + c.line).Threads, c.expected) << c.line;
  }

  TempFolder home;
  SettingsStore store(home.path());
  Settings s = LoadWith(home, "[Duovex]\nDifference=20\n");
  store.SaveSettings(s);
  EXPECT_EQ(ReadFile(store.settings_path()).find("Threads"), std::string::npos);
  s.Threads = 2;
  store.SaveSettings(s);
  EXPECT_NE(ReadFile(store.settings_path()).find("\nThreads=2\n"), std::string::npos);
  // Back at the default, the value is still written as 0; without that, the line with 2 would stay
  // in force.
  s.Threads = 0;
  store.SaveSettings(s);
  EXPECT_NE(ReadFile(store.settings_path()).find("\nThreads=0\n"), std::string::npos);
}

// TolerantMatching is optional in the same way; once written it stays, as 0 when switched off.
TEST(SettingsStore, TolerantMatchingIsWrittenOnlyOnceUsed) {
  TempFolder home;
  SettingsStore store(home.path());
  Settings s = LoadWith(home, "[Duovex]\n");
  EXPECT_FALSE(s.TolerantMatching);
  // Checked with the option off and again with it on below: switching on tolerant matching must
  // not by itself turn on border cutting.
  EXPECT_FALSE(s.CutsBorders());
  store.SaveSettings(s);
  EXPECT_EQ(ReadFile(store.settings_path()).find("TolerantMatching"), std::string::npos);
  s.TolerantMatching = true;
  EXPECT_FALSE(s.CutsBorders());  // the records stay those of the run without it
  store.SaveSettings(s);
  EXPECT_NE(ReadFile(store.settings_path()).find("OptionsListPosition=0\nTolerantMatching=1\n"),
            std::string::npos);
  Settings reloaded;
  store.LoadSettings(reloaded);
  EXPECT_TRUE(reloaded.TolerantMatching);
  // One option is switched off and another used for the first time in the same save, so each has
  // to decide for itself whether its key is written.
  s.TolerantMatching = false;
  s.ExtraFormats = true;
  store.SaveSettings(s);
  const std::string saved = ReadFile(store.settings_path());
  EXPECT_NE(saved.find("\nTolerantMatching=0\n"), std::string::npos);
  EXPECT_NE(saved.find("\nExtraFormats=1\n"), std::string::npos);
}

// The garbage folder's extras: each absent until used, then kept (as off once switched off);
// a ReplaceWith nobody wrote is read as removal.
TEST(SettingsStore, GarbageExtrasAreWrittenOnlyOnceUsed) {
  // One optional setting as a row of functions without captures, so that the loop below can take
  // settings of type bool, int and string through the same steps.
  struct Case {
    const char* key;
    void (*use)(Settings& s);
    void (*stop)(Settings& s);
    bool (*in_use)(const Settings& s);
    const char* used;     // the line once used
    const char* stopped;  // the line once switched back
  };
  // Switching back means returning to the default, which is not always empty or 0.
  // SidecarExtensions gets its list back from a new Settings object and is then written out in
  // full, while KeeperRules ends as a key with nothing after the equals sign.
  const Case cases[] = {
      {.key = "GarbageKeepStructure",
       .use = [](Settings& s) { s.GarbageKeepStructure = true; },
       .stop = [](Settings& s) { s.GarbageKeepStructure = false; },
       .in_use = [](const Settings& s) { return s.GarbageKeepStructure; },
       .used = "GarbageKeepStructure=1",
       .stopped = "GarbageKeepStructure=0"},
      {.key = "ReplaceWith",
       .use = [](Settings& s) { s.ReplaceWith = 3; },
       .stop = [](Settings& s) { s.ReplaceWith = 0; },
       .in_use = [](const Settings& s) { return s.ReplaceWith == 3; },
       .used = "ReplaceWith=3",
       .stopped = "ReplaceWith=0"},
      {.key = "MoveSidecars",
       .use = [](Settings& s) { s.MoveSidecars = true; },
       .stop = [](Settings& s) { s.MoveSidecars = false; },
       .in_use = [](const Settings& s) { return s.MoveSidecars; },
       .used = "MoveSidecars=1",
       .stopped = "MoveSidecars=0"},
      {.key = "SidecarExtensions",
       .use = [](Settings& s) { s.SidecarExtensions = "xmp"; },
       .stop = [](Settings& s) { s.SidecarExtensions = Settings().SidecarExtensions; },
       .in_use = [](const Settings& s) { return s.SidecarExtensions == "xmp"; },
       .used = "SidecarExtensions=xmp",
       .stopped = "SidecarExtensions=xmp pp3 aae dop json"},
      {.key = "SidecarTwins",
       .use = [](Settings& s) { s.SidecarTwins = true; },
       .stop = [](Settings& s) { s.SidecarTwins = false; },
       .in_use = [](const Settings& s) { return s.SidecarTwins; },
       .used = "SidecarTwins=1",
       .stopped = "SidecarTwins=0"},
      {.key = "KeepByRules",
       .use = [](Settings& s) { s.KeepByRules = true; },
       .stop = [](Settings& s) { s.KeepByRules = false; },
       .in_use = [](const Settings& s) { return s.KeepByRules; },
       .used = "KeepByRules=1",
       .stopped = "KeepByRules=0"},
      {.key = "KeeperRules",
       .use = [](Settings& s) { s.KeeperRules = "larger-file metadata"; },
       .stop = [](Settings& s) { s.KeeperRules.clear(); },
       .in_use = [](const Settings& s) { return s.KeeperRules == "larger-file metadata"; },
       .used = "KeeperRules=larger-file metadata",
       .stopped = "KeeperRules="},
      {.key = "AcrossFoldersOnly",
       .use = [](Settings& s) { s.AcrossFoldersOnly = true; },
       .stop = [](Settings& s) { s.AcrossFoldersOnly = false; },
       .in_use = [](const Settings& s) { return s.AcrossFoldersOnly; },
       .used = "AcrossFoldersOnly=1",
       .stopped = "AcrossFoldersOnly=0"},
      {.key = "TolerantCrops",
       .use = [](Settings& s) { s.TolerantCrops = true; },
       .stop = [](Settings& s) { s.TolerantCrops = false; },
       .in_use = [](const Settings& s) { return s.TolerantCrops; },
       .used = "TolerantCrops=1",
       .stopped = "TolerantCrops=0"},
      {.key = "RawFormats",
       .use = [](Settings& s) { s.RawFormats = true; },
       .stop = [](Settings& s) { s.RawFormats = false; },
       .in_use = [](const Settings& s) { return s.RawFormats; },
       .used = "RawFormats=1",
       .stopped = "RawFormats=0"},
      {.key = "RawJpegDuplicates",
       .use = [](Settings& s) { s.RawJpegDuplicates = true; },
       .stop = [](Settings& s) { s.RawJpegDuplicates = false; },
       .in_use = [](const Settings& s) { return s.RawJpegDuplicates; },
       .used = "RawJpegDuplicates=1",
       .stopped = "RawJpegDuplicates=0"},
      {.key = "RemoteKeepers",
       .use = [](Settings& s) { s.RemoteKeepers = true; },
       .stop = [](Settings& s) { s.RemoteKeepers = false; },
       .in_use = [](const Settings& s) { return s.RemoteKeepers; },
       .used = "RemoteKeepers=1",
       .stopped = "RemoteKeepers=0"},
  };
  for (const Case& c : cases) {
    TempFolder home;
    SettingsStore store(home.path());
    Settings s = LoadWith(home, "[Duovex]\n");
    store.SaveSettings(s);
    // A plain search for the name is enough, as none of the keys that are always written contains
    // one of these names.
    EXPECT_EQ(ReadFile(store.settings_path()).find(c.key), std::string::npos) << c.key;
    c.use(s);
    store.SaveSettings(s);
    // The line breaks on both sides make this match a whole line. Without them,
    // SidecarExtensions=xmp would also be found at the start of the longer default list.
    EXPECT_NE(ReadFile(store.settings_path()).find(std::string("\n") + c.used + "\n"),
              std::string::npos)
        << c.key;
    Settings reloaded;
    store.LoadSettings(reloaded);
    EXPECT_TRUE(c.in_use(reloaded)) << c.key;
    // The file holds the used value at this point, so the save has to replace that line rather
    // than drop the key.
    c.stop(s);
    store.SaveSettings(s);
    EXPECT_NE(ReadFile(store.settings_path()).find(std::string("\n") + c.stopped + "\n"),
              std::string::npos)
        << c.key;
    // Read into new settings, so that the value comes from the line just written and not from s.
    Settings again;
    store.LoadSettings(again);
    EXPECT_FALSE(c.in_use(again)) << c.key;
  }
  // Unlike Difference, a number out of range is not moved to the nearest bound: 4 becomes 0 and
  // not 3, so a mistyped value cannot select a way of replacing files.
  for (const char* value : {"4", "-1", "99999", "x"}) {
    TempFolder home;
    EXPECT_EQ(LoadWith(home, std::string("[Duovex]\nReplaceWith=") + value + "\n").ReplaceWith, 0)
        << value;
  }
}

TEST(SettingsStore, FolderListsLoadFlagsOntoTheirOwnFolders) {
  TempFolder home;
  // The folders stand unsorted in the file, but the list keeps them sorted. Flags given out by
  // position after sorting would hand the 1 of Checked1, which belongs to /z, to /a.
  home.Write("Data/Options.ini",
             "[New Folders]\nCount=3\nDir1=/z\nChecked1=1\nDir2=/a\nChecked2=0\nDir3=/m\n"
             "Checked3=1\n[Scanned Folders]\nCount=2\nDir1=/p\n");
  SettingsStore store(home.path());
  FolderList fresh, scanned;
  store.LoadFolderList(fresh, kNewSection);
  store.LoadFolderList(scanned, kScannedSection);
  ASSERT_EQ(fresh.Count(), 3);
  EXPECT_EQ(fresh.at(0).path, "/a");
  EXPECT_FALSE(fresh.at(0).checked);
  EXPECT_EQ(fresh.at(1).path, "/m");
  EXPECT_TRUE(fresh.at(1).checked);
  EXPECT_EQ(fresh.at(2).path, "/z");
  EXPECT_TRUE(fresh.at(2).checked);
  // Count=2 without Dir2: a root entry, unchecked.
  ASSERT_EQ(scanned.Count(), 2);
  // An entry whose Dir key is missing is not skipped; it becomes the root folder, which sorts
  // ahead of /p.
  EXPECT_EQ(scanned.at(0).path, "/");
  EXPECT_FALSE(scanned.at(0).checked);

  // Saving numbers the entries by their place in the list, so /a, read as Dir2, is written as Dir1
  // together with its flag.
  store.SaveFolderList(fresh, kNewSection);
  FolderList again;
  store.LoadFolderList(again, kNewSection);
  ASSERT_EQ(again.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(again.at(i).path, fresh.at(i).path);
    EXPECT_EQ(again.at(i).checked, fresh.at(i).checked);
  }
  EXPECT_NE(ReadFile(store.settings_path()).find("[New Folders]\nCount=3\nDir1=/a\nChecked1=0\n"),
            std::string::npos);
}

TEST(SettingsStore, HostileFilesLoadDefaultsWithoutCrashing) {
  TempFolder home;
  std::string junk;
  // 7919 is odd, so the remainders run through all 256 byte values, among them zero bytes, line
  // ends and brackets, and do so again about every 256 characters.
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
  EXPECT_EQ(LoadWith(home, junk).Difference, 13);

  // About a million digits, far below the size limit for the file. The text is therefore read, and
  // it is the number itself that must be refused.
  const std::string long_line = "[Duovex]\nDifference=" + std::string(1 << 20, '9') + "\n";
  EXPECT_EQ(LoadWith(home, long_line).Difference, 13);

  // A Count far beyond the file must not add millions of entries.
  home.Write("Data/Options.ini", "[New Folders]\nCount=2000000000\n");
  // The count still fits 32 bits, so it parses; what limits the loading is the number of lines in
  // the file, here two.
  FolderList list;
  SettingsStore(home.path()).LoadFolderList(list, kNewSection);
  EXPECT_LE(list.Count(), 2);
}

TEST(SettingsStore, AByteOrderMarkBeforeTheFirstSectionIsNoPartOfIt) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The UTF-8 mark. Were it kept as part of the first line, the heading would not be recognised
  // and Difference would load as 13 instead of 7.
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {.name = "LF", .text = bom + "[Duovex]\nDifference=7\n"},
      {.name = "CR LF", .text = bom + "[Duovex]\r\nDifference=7\r\n"},
      {.name = "a blank line first", .text = bom + "\n[Duovex]\nDifference=7\n"},
  };
  for (const Case& c : cases) {
    TempFolder home;
    EXPECT_EQ(LoadWith(home, c.text).Difference, 7) << c.name;
    // The same text with a folder section behind it: loading a list reads the file by another
    // call, which has to cope with the mark as well.
    home.Write("Data/Options.ini", c.text + "[New Folders]\nCount=1\nDir1=/pics\n");
    FolderList list;
    SettingsStore(home.path()).LoadFolderList(list, kNewSection);
    ASSERT_EQ(list.Count(), 1) << c.name;
    EXPECT_EQ(list.at(0).path, "/pics") << c.name;
  }
}

TEST(SettingsStore, ASettingsFileOverTheSizeCapIsNamedInAMessage) {
  TempFolder home;
  std::string big = "[Duovex]\nDifference=7\n";
  // One byte over the limit, filled up with semicolons. The two lines at the front stay valid, so
  // a Difference of 13 afterwards shows that the file was not read at all, not that it was read
  // badly.
  big.resize(IniFile::kMaxFileSize + 1, ';');
  home.Write("Data/Options.ini", big);
  Settings s;
  // The load does not throw here: it fills in the defaults and hands the message back for the
  // caller to show.
  const std::optional<std::string> problem = SettingsStore(home.path()).LoadSettings(s);
  EXPECT_EQ(s.Difference, 13);
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, "The settings file " + home.path() +
                          "Data/Options.ini is larger than 16 MB and is not read; the default "
                          "settings are used.");
  // A file within the cap says nothing.
  home.Write("Data/Options.ini", "[Duovex]\nDifference=7\n");
  // The message is tied to the state of the file at each load and disappears as soon as the file
  // is within the limit.
  EXPECT_EQ(SettingsStore(home.path()).LoadSettings(s), std::nullopt);
}

// The loading as it was: a lookup per key and a sorted insertion per entry, quadratic in the
// list's length, kept as the reference for the one-pass loading.
void LoadFolderListOneByOne(const std::string& settings_path, FolderList& list,
                            std::string_view section) {
  // The file is parsed once, but each Read below is a lookup of its own.
  const IniFile ini = IniFile::Load(settings_path);
  // A missing or unreadable Count is 0. The number of lines is the upper bound, so a count of two
  // billion in a short file cannot keep the loop running.
  const auto count = std::min<std::int64_t>(
      ParseIniInteger(ini.Read(section, "Count").value_or("")).value_or(0), ini.LineCount());
  for (std::int64_t n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    const std::string path = ini.Read(section, "Dir" + number).value_or(kMissingFolderEntry);
    const auto checked = ParseIniInteger(ini.Read(section, "Checked" + number).value_or(""));
    // Sorted insertion can put the path anywhere in the list, so the flag is set through the index
    // that Add returns and not through n.
    const int index = list.Add(path);
    // A flag that is missing or not a number leaves the folder unchecked.
    list.SetChecked(index, checked ? *checked != 0 : false);
  }
}

TEST(SettingsStore, FolderListsLoadAsEntryByEntryOnSeededRandomFiles) {
  TempFolder home;
  const SettingsStore store(home.path());
  // Chosen to strain sorting and comparison: paths that differ only in case, a space where another
  // has a slash, the bare root and an empty path. With so few names, repeats are frequent.
  const char* names[] = {"/a", "/A", "/a/b", "/B", "/a b", "/", "/a/B/c", "/z", ""};
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    // Each round has its own generator, so the seed printed on a failure is enough to rebuild that
    // one file.
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be at least 1; that is why counts that may be 0 are raised
    // before they are passed in.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int count = pick(40);
    std::string text = "[Duovex]\nDifference=7\n[New Folders]\n";
    // The stated count is off by -2 to +2 from the one the lines are built around, and it can be
    // negative: 0 entries with a draw of 0 gives -2, which must load nothing.
    text += (pick(2) ? "Count=" : "COUNT= ") + std::to_string(count + pick(5) - 2) + "\n";
    // The bound is drawn again at every check, so the number of lines is not settled when the loop
    // starts, though the seed still fixes it.
    for (int line = 0; line < count * 2 + pick(6); ++line) {
      // Numbers run from 1 to count + 2, so some keys appear twice, some not at all, and some lie
      // beyond Count.
      const std::string n = std::to_string(1 + pick(count + 2));
      switch (pick(5)) {
        case 0: text += "Dir" + n + "=" + names[pick(9)] + "\n"; break;
        case 1: text += "dir" + n + " = " + names[pick(9)] + (pick(2) ? "x" : "") + "\n"; break;
        case 2: text += "Checked" + n + "=" + std::to_string(pick(3)) + "\n"; break;
        case 3: text += "CHECKED" + n + "=junk\n"; break;
        // A comment that looks like an entry and must not be read as one.
        default: text += "; Dir" + n + "=/comment\n"; break;
      }
    }
    // A second section with the same key names; its folder must not get into the list under test.
    text += "[Scanned Folders]\nCount=1\nDir1=/elsewhere\n";
    home.Write("Data/Options.ini", text);

    FolderList loaded;
    FolderList reference;
    // Both lists start with the same selected entry. Folders that sort ahead of it, such as the
    // root, push it down, so the selected index has to move along with it while loading.
    for (FolderList* list : {&loaded, &reference}) {
      list->Add("/a", true);  // an entry already there, selected
      list->Select(0);
    }
    store.LoadFolderList(loaded, kNewSection);
    LoadFolderListOneByOne(store.settings_path(), reference, kNewSection);
    ASSERT_EQ(loaded.entries(), reference.entries()) << "seed " << seed << "\n" << text;
    // Equal entries are not enough: a one-pass load could build the right list and still leave the
    // selection on another folder.
    ASSERT_EQ(loaded.selected(), reference.selected()) << "seed " << seed;
  }
}

// The folder list as it was written key by key: the reference for the one-pass write.
void WriteFolderListKeyByKey(IniFile& ini, const FolderList& list, std::string_view section) {
  // The old section goes first. Otherwise a list shorter than the one in the file would leave its
  // surplus Dir and Checked keys behind.
  ini.EraseSection(section);
  ini.Write(section, "Count", std::to_string(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    // Keys are numbered from 1, list positions from 0.
    const std::string number = std::to_string(i + 1);
    ini.Write(section, "Dir" + number, list.at(i).path);
    ini.Write(section, "Checked" + number, list.at(i).checked ? "1" : "0");
  }
}

// Files with the section missing, once, twice, in another case, first, last, among comments
// and blank lines, and lists of every length: the one-pass write gives the same text.
TEST(SettingsStore, FolderListsSaveAsKeyByKeyOnSeededRandomFiles) {
  TempFolder home;
  // Pieces to be strung together in any order and any number of times. They include the section
  // under another case and a key in another section that has the section's name, which must not be
  // taken for the heading.
  const char* pieces[] = {"[Duovex]\nDifference=7\n",
                          "[New Folders]\nCount=3\nDir1=/old\n",
                          "[new folders]\nDir2=/x\n",
                          "; a comment\n",
                          "\n",
                          "\n\n",
                          "[Other]\nNew Folders=1\n",
                          "stray line\n",
                          "[Scanned Folders]\n"};
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text;
    // Zero to six pieces, drawn with repeats, so the file may be empty or hold the section more
    // than once. The number is drawn once, before the loop.
    for (int piece = pick(7); piece > 0; --piece) text += pieces[pick(9)];
    home.Write("Data/Options.ini", text);
    FolderList list;
    for (int entry = pick(30); entry > 0; --entry) {
      // Only 1000 different paths, so the same folder can be added twice.
      list.Add("/p/" + std::to_string(pick(1000)), pick(2) == 1);
    }
    // Both writers start from copies of one parsed file, so a difference in the text can only come
    // from the writing.
    IniFile one_pass = IniFile::Load(home.path() + "Data/Options.ini");
    IniFile reference = one_pass;
    WriteFolderListTo(one_pass, list, kNewSection);
    WriteFolderListKeyByKey(reference, list, kNewSection);
    // The texts are compared in memory; neither result is saved, and the next round overwrites the
    // file.
    ASSERT_EQ(one_pass.Text(), reference.Text()) << "seed " << seed << "\n" << text;
  }
}

TEST(SettingsStore, ReadOnlyFileGivesUnableToWrite) {
  TempFolder home;
  SettingsStore store(home.path());
  Settings s;
  // Loading first creates the Data folder and so brings the home into the state of a normal start
  // before the file is made read-only.
  store.LoadSettings(s);
  home.Write("Data/Options.ini", "[Duovex]\n");
  ::chmod(store.settings_path().c_str(), 0444);
  // Caught by hand rather than with a throw macro, because the wording and the path in the message
  // are part of what is checked.
  try {
    store.SaveSettings(s);
    FAIL() << "expected an error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + store.settings_path());
  }
}

TEST(SettingsStore, DataFolderThatCannotBeCreatedStopsStartUp) {
  TempFolder home;
  // A plain file already has the name, so the folder cannot be made. A missing or oversized
  // settings file still leaves usable defaults, but this one ends the load with an IoError.
  home.Write("Data", "a file where the folder should be");
  Settings s;
  EXPECT_THROW(SettingsStore(home.path()).LoadSettings(s), IoError);
}

}  // namespace
}  // namespace duovex
