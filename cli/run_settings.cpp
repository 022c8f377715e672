/*
 * Merges the command line into the settings and folder lists that a run uses. Values not given
 * keep what the application already holds, and folder lists come either from the command line or
 * from the settings store, by a different rule for each list. Folders named on the command line
 * are made absolute and must exist, so a mistyped one ends the command with an error. Errors are
 * thrown midway, so after one the settings and lists may be partly changed and should not be used.
 */
#include "cli/run_settings.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "app/keeper_setup.h"
#include "core/error.h"
#include "core/regular_file.h"
#include "core/settings_store.h"

namespace duovex::cli {
namespace {

// Clamps instead of cutting off bits: 3000000000 becomes 2147483647, where a plain cast would give
// -1294967296.
std::int32_t Pin32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Throws at the first folder that does not exist; those before it are already in the list.
void AddAll(FolderList& list, const std::vector<std::string>& folders, bool checked) {
  for (const std::string& folder : folders) list.Add(ExistingFolder(folder), checked);
}

// A rules file is a few lines; anything larger is no rules file.
constexpr std::size_t kMaxRulesFile = 64 * 1024;

std::string ReadRulesFile(const std::string& path) {
  try {
    RegularFile file(path);
    // One byte more than the limit, so that a file that is too large can be told from one that
    // just fits: 65536 bytes pass, 65537 or more fill the buffer and throw.
    std::string text(kMaxRulesFile + 1, '\0');
    text.resize(file.ReadUpTo(text.data(), text.size()));
    if (text.size() > kMaxRulesFile) throw Error("The rules file " + path + " is too large.");
    return text;
  } catch (const IoError&) {
    throw Error("The rules file " + path + " cannot be read.");
  } catch (const FormatError&) {
    throw Error("The rules file " + path + " is not a regular file.");
  }
}

}  // namespace

// Relative names are resolved against the current directory, and "." and ".." are removed by text
// alone, without following links. From /home, "a/../b/" becomes "/home/b". The root keeps its
// slash.
std::string ExistingFolder(const std::string& folder) {
  std::string path = std::filesystem::absolute(folder).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::error_code error;
  // The error_code form does not throw; a status that cannot be determined counts as a folder that
  // does not exist.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw Error("The folder " + path + " does not exist.");
  if (!std::filesystem::is_directory(status)) {
    throw Error(path + " is not a folder.");
  }
  return path;
}

void ApplySettingOverrides(const SettingOverrides& overrides, Settings& settings) {
  if (overrides.difference) settings.Difference = Pin32(*overrides.difference);
  if (overrides.hwmlp) settings.HWMlp = *overrides.hwmlp;
  if (overrides.cut_fields) settings.CutFields = *overrides.cut_fields;
  if (overrides.extra_formats) settings.ExtraFormats = *overrides.extra_formats;
  if (overrides.raw_formats) settings.RawFormats = *overrides.raw_formats;
  if (overrides.raw_jpeg_duplicates) settings.RawJpegDuplicates = *overrides.raw_jpeg_duplicates;
  if (overrides.threads) settings.Threads = Pin32(*overrides.threads);
  if (overrides.tolerant) settings.TolerantMatching = *overrides.tolerant;
  if (overrides.crops) settings.TolerantCrops = *overrides.crops;
  if (overrides.remote_keepers) settings.RemoteKeepers = *overrides.remote_keepers;
  if (overrides.resolution_effect) {
    settings.ResolutionEffectOnRating = Pin32(*overrides.resolution_effect);
  }
  // These plain switches work one way: they can turn a setting off or on, but leaving them out
  // does not restore the opposite of a stored value.
  if (overrides.smaller_file_is_better) settings.FileSizeIsGood = false;
  if (overrides.smaller_resolution_is_better) settings.ResolutionIsGood = false;
  if (overrides.garbage) {
    // Checked before the two flags change. The destination is held in AllowGarbage and
    // UseSystemTrash together: true and false for a folder, both false for erasing, both true for
    // the system trash. If several are given, the last block below wins.
    settings.Garbage = ExistingFolder(*overrides.garbage);
    settings.AllowGarbage = true;
    settings.UseSystemTrash = false;
  }
  if (overrides.erase) {
    settings.AllowGarbage = false;
    settings.UseSystemTrash = false;
  }
  if (overrides.trash) {
    settings.UseSystemTrash = true;
    settings.AllowGarbage = true;
  }
  if (overrides.keep_structure) settings.GarbageKeepStructure = true;
  if (overrides.replace_with) settings.ReplaceWith = Pin32(*overrides.replace_with);
  if (overrides.sidecars) settings.MoveSidecars = true;
  if (overrides.sidecar_extensions) settings.SidecarExtensions = *overrides.sidecar_extensions;
  if (overrides.sidecar_twins) settings.SidecarTwins = true;
  if (overrides.across_folders) settings.AcrossFoldersOnly = true;
  // Stays last so that it sees the values from the command line too.
  settings.ApplyCorrections();
}

// All four lists are emptied first, so nothing from an earlier call remains.
void SetFolderLists(const CommandLine& line, Application& app) {
  app.scanned.Clear();
  app.fresh.Clear();
  app.excluded.Clear();
  app.protected_folders.Clear();
  // Protection is never narrowed by the command line: its folders add to the stored ones.
  SettingsStore(app.exe_folder()).LoadFolderList(app.protected_folders, kProtectedSection);
  AddAll(app.protected_folders, line.protected_folders, true);
  // The other three lists are all or nothing: once the command line has folder lists, none of the
  // stored ones is read, not even for a list it leaves out.
  if (!line.HasFolderLists()) {
    const SettingsStore store(app.exe_folder());
    store.LoadFolderList(app.scanned, kScannedSection);
    store.LoadFolderList(app.fresh, kNewSection);
    store.LoadFolderList(app.excluded, kExcludedSection);
    return;
  }
  // Applies to these three lists only; protected folders are added as checked whatever
  // no_subfolders says.
  const bool checked = !line.no_subfolders;
  AddAll(app.scanned, line.scanned_folders, checked);
  AddAll(app.fresh, line.new_folders, checked);
  AddAll(app.excluded, line.excluded_folders, checked);
}

}  // namespace duovex::cli

namespace duovex::cli {

void SetKeeperRules(const CommandLine& line, Application& app) {
  app.preferred_folders.Clear();
  // Unlike protected folders, preferred folders from the command line replace the stored ones.
  if (line.preferred_folders.empty()) {
    SettingsStore(app.exe_folder()).LoadFolderList(app.preferred_folders, kPreferredSection);
  } else {
    AddAll(app.preferred_folders, line.preferred_folders, true);
    app.settings.KeepByRules = true;
  }
  if (line.keep_rules_file) {
    app.settings.KeeperRules = ReadRulesFile(*line.keep_rules_file);
    app.settings.KeepByRules = true;
  }
  // With the rules off, neither the rule text nor the stored folders are checked, so a stale entry
  // cannot stop such a run.
  if (!app.settings.KeepByRules) return;
  // Called only for the error it throws; the result is not kept.
  ParseKeeperRules(app.settings.KeeperRules);  // names the first unknown rule
  for (const FolderEntry& entry : app.preferred_folders.entries()) {
    ExistingFolder(entry.path);  // a stored folder that has gone is named too
  }
}

}  // namespace duovex::cli
