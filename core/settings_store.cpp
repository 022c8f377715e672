/*
 * Turns the settings and the folder lists into ini text and back, with a fallback for whatever is
 * absent or malformed. On loading, values pass through small typed readers over the integer and
 * float parsers, then folder checks, then range corrections, so callers get settings that are
 * already clamped. On saving, the existing file is read first, edited in memory by the free writer
 * functions and written back, so one writer's edits sit beside the other sections. The store
 * itself holds just the base folder, from which the paths are derived, and keeps no open file or
 * cached content between calls.
 */
#include "core/settings_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/error.h"
#include "core/ini_file.h"

namespace duovex {
namespace {

// stat follows symbolic links, so a link to a folder counts as one. An empty path, a missing one
// or one that cannot be examined all give false.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the last path component only, so the parent has to exist already. On return the path is a
// folder; otherwise IoError has been thrown.
void CreateFolderIfMissing(const std::string& path) {
  if (IsFolder(path)) return;
  // EEXIST is let through because something else may have created the path since the check above.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    throw IoError(errno, path, "Cannot create folder");
  }
  // EEXIST also comes back when a plain file has the name, so the path is tested again before it
  // is accepted.
  if (!IsFolder(path)) throw IoError(ENOTDIR, path, "Cannot create folder");
}

// An absent key and a text that is no 32-bit integer both give the fallback. Ranges are not
// checked here; that is left to ApplyCorrections.
std::int32_t ReadInteger(const IniFile& ini, std::string_view section, std::string_view key,
                         std::int32_t fallback) {
  const auto text = ini.Read(section, key);
  if (!text) return fallback;
  return ParseIniInteger(*text).value_or(fallback);
}

// Any nonzero integer counts as true, so "2" and "$10" are true and "0" is false. A word such as
// "true" does not parse and gives the fallback.
bool ReadBool(const IniFile& ini, std::string_view section, std::string_view key, bool fallback) {
  const auto text = ini.Read(section, key);
  if (!text) return fallback;
  const auto value = ParseIniInteger(*text);
  return value ? *value != 0 : fallback;
}

// The fallback replaces a missing key only; a value that was read is returned as it stands,
// without validation.
std::string ReadText(const IniFile& ini, std::string_view section, std::string_view key,
                     const std::string& fallback) {
  return ini.Read(section, key).value_or(fallback);
}

const char* BoolText(bool value) { return value ? "1" : "0"; }

}  // namespace

// Brings out-of-range numbers to the nearest limit instead of rejecting them: Difference=500
// becomes 200 and AutoSaveInterval=3 becomes 10. Threads=-4 becomes 0, which ThreadCount takes as
// the automatic choice.
void Settings::ApplyCorrections() {
  Difference = std::clamp(Difference, 0, 200);
  AutoSaveInterval = std::max(AutoSaveInterval, 10);
  ResolutionEffectOnRating = std::clamp(ResolutionEffectOnRating, 0, 10);
  ProcessPriority = std::clamp(ProcessPriority, 0, 2);
  Threads = std::clamp(Threads, 0, kMaxThreads);
  // An unknown replacement must never turn into some other link: it removes as before.
  if (ReplaceWith < 0 || ReplaceWith > 3) ReplaceWith = 0;
}

// The whole text after the leading blanks has to be consumed, so "12 " with a trailing blank is
// refused. The sign comes before the hex prefix: "-$10" is -16.
std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A bare sign or prefix, such as "-", "$" or "0x", has no digits and is refused rather than read
  // as 0.
  if (i >= text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit sum cannot wrap however long the text is.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 10) {
    // Decimal must fit a signed 32-bit integer.
    if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return std::nullopt;
    // Negating in 64 bits lets -2147483648 through, whose magnitude does not fit a positive 32-bit
    // integer.
    const std::int64_t signed_value =
        negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(signed_value);
  }
  // Hexadecimal digits give the 32-bit pattern ($FFFFFFFF is -1).
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  // Unsigned subtraction wraps by definition: "-$1" gives 0xFFFFFFFF, which the cast below turns
  // into -1.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::optional<double> ParseIniFloat(std::string_view text) {
  std::string s(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  if (s.empty()) return std::nullopt;
  // Parse in the "C" form whatever the locale: both separators read as '.'.
  std::replace(s.begin(), s.end(), ',', '.');
  // With both separators now the same, "1,5" reads as 1.5, while a grouped number such as
  // "1,234.5" holds two points and is refused.
  if (std::count(s.begin(), s.end(), '.') > 1) return std::nullopt;
  // strtod also takes words like "inf" and "nan" and hexadecimal floats; this filter stops them
  // before it sees them.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  }
  // strtod follows LC_NUMERIC; convert the '.' to the locale's separator for it.
  const char* point = std::localeconv()->decimal_point;
  if (point && point[0] && point[0] != '.') std::replace(s.begin(), s.end(), '.', point[0]);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(s.c_str(), &end);
  // The end pointer catches texts that pass the filter but are not one number, such as "1-2",
  // which stops at the minus. ERANGE catches magnitudes a double cannot represent, such as
  // "1e999".
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatIniFloat(double value) {
  char buffer[64];
  // The result may contain a comma, or an exponent as in "1E+20"; ParseIniFloat accepts both, so a
  // value written under one locale can be read under another.
  std::snprintf(buffer, sizeof buffer, "%.15G", value);  // uses the locale's separator
  return buffer;
}

SettingsStore::SettingsStore(std::string exe_folder) : exe_folder_(std::move(exe_folder)) {
  // The path getters append names directly, so the separator must be there. An empty folder
  // becomes "/".
  if (exe_folder_.empty() || exe_folder_.back() != '/') exe_folder_ += '/';
}

// Assigns the fields in three stages: read each key or its default, replace folders that do not
// exist, then clamp the numbers. The corrected values stay in s; the file is not rewritten here.
std::optional<std::string> SettingsStore::LoadSettings(Settings& s) const {
  CreateFolderIfMissing(data_folder());
  const IniFile ini = IniFile::Load(settings_path());
  const char* sec = kSettingsSection;
  const Settings defaults;
  s.Difference = ReadInteger(ini, sec, "Difference", defaults.Difference);
  const auto hwmlp = ini.Read(sec, "HWMlp");
  s.HWMlp = hwmlp ? ParseIniFloat(*hwmlp).value_or(defaults.HWMlp) : defaults.HWMlp;
  // The fallbacks for DefDir and Garbage come from the program folder, not from the Settings
  // defaults, since they depend on where the program is.
  s.DefDir = ReadText(ini, sec, "DefDir", exe_folder_);
  s.AllowAutoSaving = ReadBool(ini, sec, "AllowAutoSaving", defaults.AllowAutoSaving);
  s.AutoSaveInterval = ReadInteger(ini, sec, "AutoSaveInterval", defaults.AutoSaveInterval);
  s.AllowGarbage = ReadBool(ini, sec, "AllowGarbage", defaults.AllowGarbage);
  s.Garbage = ReadText(ini, sec, "Garbage", default_garbage());
  s.FileSizeIsGood = ReadBool(ini, sec, "FileSizeIsGood", defaults.FileSizeIsGood);
  s.ResolutionIsGood = ReadBool(ini, sec, "ResolutionIsGood", defaults.ResolutionIsGood);
  s.ResolutionEffectOnRating =
      ReadInteger(ini, sec, "ResolutionEffectOnRating", defaults.ResolutionEffectOnRating);
  s.ProcessPriority = ReadInteger(ini, sec, "ProcessPriority", defaults.ProcessPriority);
  s.CutFields = ReadBool(ini, sec, "CutFields", defaults.CutFields);
  s.OptionsListPosition =
      ReadInteger(ini, sec, "OptionsListPosition", defaults.OptionsListPosition);
  s.ExtraFormats = ReadBool(ini, sec, "ExtraFormats", defaults.ExtraFormats);
  s.UseSystemTrash = ReadBool(ini, sec, "UseSystemTrash", defaults.UseSystemTrash);
  s.Threads = ReadInteger(ini, sec, "Threads", defaults.Threads);
  s.TolerantMatching = ReadBool(ini, sec, "TolerantMatching", defaults.TolerantMatching);
  s.GarbageKeepStructure =
      ReadBool(ini, sec, "GarbageKeepStructure", defaults.GarbageKeepStructure);
  s.ReplaceWith = ReadInteger(ini, sec, "ReplaceWith", defaults.ReplaceWith);
  s.MoveSidecars = ReadBool(ini, sec, "MoveSidecars", defaults.MoveSidecars);
  s.SidecarExtensions = ReadText(ini, sec, "SidecarExtensions", defaults.SidecarExtensions);
  s.SidecarTwins = ReadBool(ini, sec, "SidecarTwins", defaults.SidecarTwins);
  s.KeepByRules = ReadBool(ini, sec, "KeepByRules", defaults.KeepByRules);
  s.KeeperRules = ReadText(ini, sec, "KeeperRules", defaults.KeeperRules);
  s.AcrossFoldersOnly = ReadBool(ini, sec, "AcrossFoldersOnly", defaults.AcrossFoldersOnly);
  s.TolerantCrops = ReadBool(ini, sec, "TolerantCrops", defaults.TolerantCrops);
  s.RemoteKeepers = ReadBool(ini, sec, "RemoteKeepers", defaults.RemoteKeepers);
  s.RawFormats = ReadBool(ini, sec, "RawFormats", defaults.RawFormats);
  s.RawJpegDuplicates = ReadBool(ini, sec, "RawJpegDuplicates", defaults.RawJpegDuplicates);

  if (!IsFolder(s.DefDir)) s.DefDir = exe_folder_;
  // A configured folder that is gone, perhaps on a drive not mounted, is not created; the default
  // one is used instead and made if needed.
  if (!IsFolder(s.Garbage)) {
    s.Garbage = default_garbage();
    CreateFolderIfMissing(s.Garbage);
  }
  s.ApplyCorrections();
  if (!ini.too_large()) return std::nullopt;
  return "The settings file " + settings_path() + " is larger than " +
         std::to_string(IniFile::kMaxFileSize / (1024 * 1024)) +
         " MB and is not read; the default settings are used.";
}

void WriteSettingsTo(IniFile& ini, const Settings& s) {
  const char* sec = kSettingsSection;
  ini.Write(sec, "Difference", std::to_string(s.Difference));
  ini.Write(sec, "AutoSaveInterval", std::to_string(s.AutoSaveInterval));
  ini.Write(sec, "HWMlp", FormatIniFloat(s.HWMlp));
  ini.Write(sec, "DefDir", s.DefDir);
  ini.Write(sec, "AllowAutoSaving", BoolText(s.AllowAutoSaving));
  ini.Write(sec, "AllowGarbage", BoolText(s.AllowGarbage));
  ini.Write(sec, "Garbage", s.Garbage);
  ini.Write(sec, "FileSizeIsGood", BoolText(s.FileSizeIsGood));
  ini.Write(sec, "ResolutionIsGood", BoolText(s.ResolutionIsGood));
  ini.Write(sec, "ResolutionEffectOnRating", std::to_string(s.ResolutionEffectOnRating));
  ini.Write(sec, "ProcessPriority", std::to_string(s.ProcessPriority));
  ini.Write(sec, "CutFields", BoolText(s.CutFields));
  ini.Write(sec, "OptionsListPosition", std::to_string(s.OptionsListPosition));
  // Written once switched on, and kept (as 0) once there, so turning the option off sticks.
  if (s.ExtraFormats || ini.Read(sec, "ExtraFormats")) {
    ini.Write(sec, "ExtraFormats", BoolText(s.ExtraFormats));
  }
  if (s.UseSystemTrash || ini.Read(sec, "UseSystemTrash")) {
    ini.Write(sec, "UseSystemTrash", BoolText(s.UseSystemTrash));
  }
  if (s.Threads != 0 || ini.Read(sec, "Threads")) {
    ini.Write(sec, "Threads", std::to_string(s.Threads));
  }
  if (s.TolerantMatching || ini.Read(sec, "TolerantMatching")) {
    ini.Write(sec, "TolerantMatching", BoolText(s.TolerantMatching));
  }
  const Settings defaults;
  // Same rule as the blocks above: a key still at its default and not yet in the file is left out.
  // The caller decides what counts as changed.
  const auto write_once_used = [&](const char* key, bool changed, const std::string& value) {
    if (changed || ini.Read(sec, key)) ini.Write(sec, key, value);
  };
  write_once_used("GarbageKeepStructure", s.GarbageKeepStructure, BoolText(s.GarbageKeepStructure));
  write_once_used("ReplaceWith", s.ReplaceWith != 0, std::to_string(s.ReplaceWith));
  write_once_used("MoveSidecars", s.MoveSidecars, BoolText(s.MoveSidecars));
  // Compared with the default text, not with empty, so clearing the extensions counts as a change
  // and is stored.
  write_once_used("SidecarExtensions", s.SidecarExtensions != defaults.SidecarExtensions,
                  s.SidecarExtensions);
  write_once_used("SidecarTwins", s.SidecarTwins, BoolText(s.SidecarTwins));
  write_once_used("KeepByRules", s.KeepByRules, BoolText(s.KeepByRules));
  write_once_used("KeeperRules", !s.KeeperRules.empty(), s.KeeperRules);
  write_once_used("AcrossFoldersOnly", s.AcrossFoldersOnly, BoolText(s.AcrossFoldersOnly));
  write_once_used("RawFormats", s.RawFormats, BoolText(s.RawFormats));
  write_once_used("RawJpegDuplicates", s.RawJpegDuplicates, BoolText(s.RawJpegDuplicates));
  write_once_used("TolerantCrops", s.TolerantCrops, BoolText(s.TolerantCrops));
  write_once_used("RemoteKeepers", s.RemoteKeepers, BoolText(s.RemoteKeepers));
}

void SettingsStore::SaveSettings(const Settings& s) const {
  // Loading first keeps the folder-list sections, which WriteSettingsTo does not touch, in the
  // file that is saved.
  IniFile ini = IniFile::Load(settings_path());
  WriteSettingsTo(ini, s);
  ini.Save(settings_path());
}

void SettingsStore::LoadFolderList(FolderList& list, std::string_view section) const {
  const IniFile ini = IniFile::Load(settings_path());
  // One pass over the section and one sort, so a list of many thousand entries loads in
  // near-linear time (a lookup per key and an insertion per entry would be quadratic).
  const std::unordered_map<std::string, std::string> values = ini.ReadSection(section);
  // Keys are looked up in lower case here although they are written as Count, Dir1 and Checked1,
  // so the map has to hold lower-case keys. The pointer returned refers into values and needs no
  // copy.
  const auto value = [&](const std::string& key) -> const std::string* {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  };
  const auto number = [&](const std::string& key, std::int32_t fallback) {
    const std::string* text = value(key);
    return text ? ParseIniInteger(*text).value_or(fallback) : fallback;
  };
  // A hand-edited Count far beyond the file's size (Count=2000000000) would add that many root
  // entries; no file the program wrote has more entries than lines.
  const std::int64_t count = std::min<std::int64_t>(number("count", 0), ini.LineCount());
  std::vector<FolderEntry> loaded;
  // A negative Count would turn into a huge size in the cast; with 0 nothing is reserved and the
  // loop does not run.
  loaded.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
  for (std::int64_t n = 1; n <= count; ++n) {
    const std::string digits = std::to_string(n);
    const std::string* dir = value("dir" + digits);
    // A gap keeps its place: with Count=3 and no Dir2, the second entry becomes "/" and the third
    // stays third. A missing or unreadable Checked value means unchecked.
    loaded.push_back(
        {dir ? *dir : std::string(kMissingFolderEntry), number("checked" + digits, 0) != 0});
  }
  list.AddAll(std::move(loaded));
}

void WriteFolderListTo(IniFile& ini, const FolderList& list, std::string_view section,
                       bool only_when_used) {
  // An empty list is still written when the section already has a Count, so that removing the last
  // folder reaches the file.
  if (only_when_used && list.Count() == 0 && !ini.Read(section, "Count")) return;
  // The whole section in one pass: a key-by-key write searches the section each time, which for
  // a list of thousands of folders took seconds at every save.
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(static_cast<std::size_t>(list.Count()) * 2 + 1);
  entries.emplace_back("Count", std::to_string(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    // Keys count from 1 while the list counts from 0. Two folders give five entries: Count=2,
    // Dir1, Checked1, Dir2 and Checked2.
    const std::string number = std::to_string(i + 1);
    entries.emplace_back("Dir" + number, list.at(i).path);
    entries.emplace_back("Checked" + number, BoolText(list.at(i).checked));
  }
  ini.ReplaceSection(section, entries);
}

void SettingsStore::SaveFolderList(const FolderList& list, std::string_view section,
                                   bool only_when_used) const {
  IniFile ini = IniFile::Load(settings_path());
  WriteFolderListTo(ini, list, section, only_when_used);
  // The file is saved even when the call above returned without changing it.
  ini.Save(settings_path());
}

}  // namespace duovex
