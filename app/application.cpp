/*
 * Sets up one process's state around a folder and brackets its life. Start reads the settings
 * before it opens the database because the thread count comes from them, and Shutdown closes the
 * database before it writes the settings back.
 */
#include "app/application.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "core/settings_store.h"
#include "core/thread_count.h"

namespace duovex {
namespace {

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// Members initialise in declaration order and exe_folder_ is declared last, so the parameter is
// still intact when database copies it.
Application::Application(std::string exe_folder, RunObserver& observer_in)
    : observer(observer_in),
      database(WithTrailingSeparator(exe_folder) + "Data/"),
      status(observer_in),
      exe_folder_(WithTrailingSeparator(std::move(exe_folder))) {}

void Application::Start() {
  if (const std::optional<std::string> problem =
          SettingsStore(exe_folder_).LoadSettings(settings)) {
    status.Log(": " + *problem);
  }
  database.set_threads(ThreadCount(settings.Threads));
  database.OpenDatabase();
}

void Application::Shutdown() {
  database.CloseDatabase();
  SettingsStore(exe_folder_).SaveSettings(settings);
}

std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return WithTrailingSeparator(std::filesystem::current_path().string());
  return WithTrailingSeparator(exe.parent_path().string());
}

}  // namespace duovex
