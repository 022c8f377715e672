/*
 * Checks how the program settles on its data folder and how it makes that folder. The choice is
 * tested through ChooseDataHome, which takes its facts in a struct, so a table can state an
 * environment instead of setting one up. DataHome is tested on real folders under a temporary one,
 * since creating folders and the system's error codes are its part.
 */
#include "app/data_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/error.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

// One row of the table: the facts going in, then the folder and kind expected back. The expected
// folder ends in a slash, and `name` is printed when a row fails.
struct ChoiceCase {
  const char* name;
  DataHomeInputs facts;
  const char* folder;
  DataHomeKind kind;
};

// A given folder and the executable's folder are used as they are, while a user data folder gets
// "duovex/" added: "/home/u/data/" gives "/home/u/data/duovex/", without a doubled slash.
// "../data/./d" from "/work/sub" becomes "/work/data/d/".
TEST(ChooseDataHome, GivenFolderThenMarkerThenUserDataFolder) {
  const ChoiceCase cases[] = {
      {.name = "given folder wins over the marker and the environment",
       .facts = {.home_option = "/srv/duovex",
                 .current_folder = "/work",
                 .exe_folder = "/opt/bin/",
                 .portable = true,
                 .xdg_data_home = "/x",
                 .user_home = "/home/u"},
       .folder = "/srv/duovex/",
       .kind = DataHomeKind::kGiven},
      {.name = "relative given folder starts at the current folder",
       .facts = {.home_option = "../data/./d",
                 .current_folder = "/work/sub",
                 .exe_folder = "/b/",
                 .portable = false,
                 .xdg_data_home = "",
                 .user_home = ""},
       .folder = "/work/data/d/",
       .kind = DataHomeKind::kGiven},
      {.name = "build tree: the marker keeps the data beside the executable",
       .facts = {.home_option = "",
                 .current_folder = "/work",
                 .exe_folder = "/src/build/bin/",
                 .portable = true,
                 .xdg_data_home = "/x",
                 .user_home = "/home/u"},
       .folder = "/src/build/bin/",
       .kind = DataHomeKind::kBesideExecutable},
      {.name = "installed: XDG_DATA_HOME",
       .facts = {.home_option = "",
                 .current_folder = "/work",
                 .exe_folder = "/usr/bin/",
                 .portable = false,
                 .xdg_data_home = "/home/u/data/",
                 .user_home = "/home/u"},
       .folder = "/home/u/data/duovex/",
       .kind = DataHomeKind::kUserData},
      {.name = "installed: no XDG_DATA_HOME, the default under the home folder",
       .facts = {.home_option = "",
                 .current_folder = "/work",
                 .exe_folder = "/usr/bin/",
                 .portable = false,
                 .xdg_data_home = "",
                 .user_home = "/home/u"},
       .folder = "/home/u/.local/share/duovex/",
       .kind = DataHomeKind::kUserData},
      {.name = "installed: a relative XDG_DATA_HOME is ignored",
       .facts = {.home_option = "",
                 .current_folder = "/work",
                 .exe_folder = "/usr/bin/",
                 .portable = false,
                 .xdg_data_home = "data",
                 .user_home = "/home/u"},
       .folder = "/home/u/.local/share/duovex/",
       .kind = DataHomeKind::kUserData},
  };
  for (const ChoiceCase& c : cases) {
    const DataHomeChoice choice = ChooseDataHome(c.facts);
    EXPECT_EQ(choice.folder, c.folder) << c.name;
    EXPECT_EQ(choice.kind, c.kind) << c.name;
  }
}

TEST(ChooseDataHome, NoUsableHomeIsAnErrorNotTheInstallFolder) {
  // An empty and a relative home must both throw. The executable's folder is filled in, so falling
  // back to it would show up here as a missing error.
  for (const char* user_home : {"", "relative/home"}) {
    DataHomeInputs facts;
    facts.exe_folder = "/usr/bin/";
    facts.user_home = user_home;
    EXPECT_THROW(ChooseDataHome(facts), Error) << user_home;
  }
}

TEST(DataHome, GivenFolderIsCreatedWithItsParents) {
  test::TempFolder temp;
  // The parents "a" and "a/b" are not made here, so DataHome has to create three levels.
  const std::string home = temp.path() + "a/b/c";
  EXPECT_EQ(DataHome(home), home + "/");
  EXPECT_TRUE(std::filesystem::is_directory(home));
  EXPECT_EQ(DataHome(home + "/"), home + "/");  // an existing folder is fine
}

// The file blocks the way twice: first as a parent of the wanted folder, then as the wanted folder
// itself.
TEST(DataHome, AFileInTheWayIsNamedInTheError) {
  test::TempFolder temp;
  const std::string file = temp.Write("file", "x");
  try {
    DataHome(file + "/home");
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), ENOTDIR);
    EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
  }
  try {
    DataHome(file);
    FAIL() << "no error";
  } catch (const IoError& error) {
    // A plain mkdir on an existing file reports EEXIST; callers of DataHome are to see ENOTDIR
    // here too.
    EXPECT_EQ(error.code(), ENOTDIR);
  }
}

}  // namespace
}  // namespace duovex
