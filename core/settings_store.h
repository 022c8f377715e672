#pragma once
// Data/Options.ini: the [Duovex] settings and the folder-list sections. Each operation
// opens the file, does its work and closes it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/folder_list.h"
#include "core/settings.h"

namespace duovex {

class IniFile;

inline constexpr const char* kSettingsSection = "Duovex";
inline constexpr const char* kScannedSection = "Scanned Folders";
inline constexpr const char* kNewSection = "New Folders";
inline constexpr const char* kExcludedSection = "Exclude Folders";
// The fourth list: files under these folders are never removed. Its section is written only
// once the list has held an entry, so a settings file stays as it was without it.
inline constexpr const char* kProtectedSection = "Protected Folders";
// The keeper rules' preferred folders, most preferred first; written like the protected ones.
inline constexpr const char* kPreferredSection = "Preferred Folders";
// A folder entry whose Dir<n> key is missing. "/" is the root that the original's "C:\" names.
inline constexpr const char* kMissingFolderEntry = "/";

class SettingsStore {
 public:
  // exe_folder ends with a separator.
  explicit SettingsStore(std::string exe_folder);

  std::string data_folder() const { return exe_folder_ + "Data"; }
  std::string settings_path() const { return exe_folder_ + "Data/Options.ini"; }
  std::string default_garbage() const { return exe_folder_ + "Garbage"; }

  // Creates Data/ and the garbage folder when missing; throws IoError when it cannot. Returns
  // a sentence for the operations log when the settings file could not be used (too large), so
  // the defaults in its place do not go unexplained; otherwise nothing.
  std::optional<std::string> LoadSettings(Settings& settings) const;
  // Writes the thirteen keys in their save order; throws Error "Unable to write to <path>".
  void SaveSettings(const Settings& settings) const;
  void LoadFolderList(FolderList& list, std::string_view section) const;
  // only_when_used: an empty list whose section is not in the file writes nothing.
  void SaveFolderList(const FolderList& list, std::string_view section,
                      bool only_when_used = false) const;

 private:
  std::string exe_folder_;
};

// The edits SaveSettings and SaveFolderList make, on a file already read: several of them then
// reach the disk in one write.
void WriteSettingsTo(IniFile& ini, const Settings& settings);
void WriteFolderListTo(IniFile& ini, const FolderList& list, std::string_view section,
                       bool only_when_used = false);

// Value parsing as the settings file reads it.
// Integers: leading blanks, a sign, decimal or hex after "0x", "0X", "x", "X" or "$"; anything
// that is not a 32-bit integer gives nullopt.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);
// HWMlp: accepts '.' and ',' as the decimal separator.
std::optional<double> ParseIniFloat(std::string_view text);
// General notation, at most 15 significant digits, no trailing zeros, with the current
// locale's decimal separator.
std::string FormatIniFloat(double value);

}  // namespace duovex
