#pragma once
// Data/Options.ini kept up to date while the desktop program runs, so that a crash or a kill
// loses no setting and no folder list. Every save writes what a clean exit would write at that
// moment (the four folder lists, then the settings, over the file as the program found it at
// its start) and replaces the file in one step: a temporary file, flushed, renamed over it. A
// kill at any moment leaves either the last saved file or the new one, never a mixture.

#include <string>

#include "core/ini_file.h"

namespace duovex {

class Application;
class FileStepObserver;

class SettingsKeeper {
 public:
  // Reads the settings file as it is now: the base of every save. `steps` (may be null) is told
  // of every step on the disk.
  explicit SettingsKeeper(const Application& app, FileStepObserver* steps = nullptr);

  // Writes the application's folder lists and settings when they differ from what the file
  // holds (as found, or as last written), or always with `always` (the clean exit, which also
  // puts back a file removed behind the program's back); returns whether it wrote. Throws Error
  // "Unable to write to <path>" when the file cannot be replaced (it stays as it was).
  bool Save(const Application& app, bool always = false);

  // The text the file would hold after Save.
  std::string TextOf(const Application& app) const;

 private:
  std::string path_;
  IniFile base_;
  std::string written_;  // what the file holds, as far as this keeper knows
  FileStepObserver* steps_;
};

}  // namespace duovex
