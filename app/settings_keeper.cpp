#include "app/settings_keeper.h"

#include <sys/stat.h>

#include "app/application.h"
#include "core/error.h"
#include "core/settings_store.h"
#include "db/staged_file.h"

namespace duovex {

SettingsKeeper::SettingsKeeper(const Application& app, FileStepObserver* steps)
    : path_(SettingsStore(app.exe_folder()).settings_path()),
      base_(IniFile::Load(path_)),
      written_(base_.too_large() ? std::string() : base_.Text()),
      steps_(steps) {}

// The order of the separate saves at a clean exit: the lists as the Folders page saves them
// (the protected list only once used), then the settings.
std::string SettingsKeeper::TextOf(const Application& app) const {
  IniFile ini = base_;
  WriteFolderListTo(ini, app.scanned, kScannedSection);
  WriteFolderListTo(ini, app.fresh, kNewSection);
  WriteFolderListTo(ini, app.excluded, kExcludedSection);
  WriteFolderListTo(ini, app.protected_folders, kProtectedSection, true);
  WriteFolderListTo(ini, app.preferred_folders, kPreferredSection, true);
  WriteSettingsTo(ini, app.settings);
  return ini.Text();
}

bool SettingsKeeper::Save(const Application& app, bool always) {
  std::string text = TextOf(app);
  if (!always && text == written_) return false;
  // A rename would replace a write-protected file too; honour the protection as the clean
  // exit's save does.
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || !(info.st_mode & S_IWUSR))) {
    throw Error("Unable to write to " + path_);
  }
  try {
    StagedFile file(path_, steps_);
    file.Write(text.data(), text.size());
    file.Finish();
    file.Replace();
  } catch (const Error&) {
    throw Error("Unable to write to " + path_);
  }
  SyncFolder(SettingsStore(app.exe_folder()).data_folder(), steps_);
  written_ = std::move(text);
  return true;
}

}  // namespace duovex
