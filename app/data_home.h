#pragma once
// Where a Duovex process keeps Data/ and Garbage/: its home folder, which the application object
// treats as "the executable's folder". One rule for the desktop program and the command line:
//
// 1. a folder given on the command line (--home) wins; it is created with its parents;
// 2. a program that finds the marker file kPortableMarker beside its executable keeps the data
//    there. The build tree writes the marker into build/bin and no install rule copies it, so a
//    program run from its build folder behaves as it always did, and a copy moved elsewhere
//    together with the marker (a portable unpacked copy) does too;
// 3. otherwise the program is installed and keeps its data in $XDG_DATA_HOME/duovex (default
//    ~/.local/share/duovex), created with owner-only permissions, so nothing is ever written
//    under the install prefix.
//
// A marker is used rather than a comparison with the configured install prefix because the
// prefix an installed tree really lives in is decided at install time (cmake --install
// --prefix, DESTDIR, a package), not when the program is compiled.

#include <string>

namespace duovex {

inline constexpr const char* kPortableMarker = "duovex.portable";
inline constexpr const char* kDataHomeName = "duovex";

struct DataHomeInputs {
  std::string home_option;     // --home; empty when not given
  std::string current_folder;  // a relative --home is taken from here
  std::string exe_folder;      // the executable's folder, with a trailing separator
  bool portable = false;       // kPortableMarker lies in exe_folder
  std::string xdg_data_home;   // $XDG_DATA_HOME; empty when unset
  std::string user_home;       // $HOME, or the password database's home folder
};

enum class DataHomeKind { kGiven, kBesideExecutable, kUserData };

struct DataHomeChoice {
  std::string folder;  // absolute, normalised, with a trailing separator
  DataHomeKind kind;
};

// The rule above, without touching the file system. Throws Error when the user's data folder
// is wanted but neither an absolute XDG_DATA_HOME nor an absolute home folder is known.
DataHomeChoice ChooseDataHome(const DataHomeInputs& facts);

// The folder for this process: gathers the facts (/proc/self/exe, the marker, the environment),
// chooses, and creates the folder with its parents when missing. Throws IoError when it cannot
// be created.
std::string DataHome(const std::string& home_option);

}  // namespace duovex
