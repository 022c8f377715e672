/*
 * Settles where the process keeps its data in two stages: DataHome gathers facts from the system,
 * ChooseDataHome picks a folder from those facts alone, and DataHome then creates it in the way
 * its kind calls for. A given home option skips the marker and environment lookups, since the
 * choice would not use them.
 */
#include "app/data_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/application.h"
#include "core/error.h"

namespace duovex {
namespace {

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Works on the text alone, so links are not resolved and the folder need not exist: "/a/b/../c"
// becomes "/a/c/".
std::string Normalised(const std::filesystem::path& path) {
  return WithTrailingSeparator(path.lexically_normal().string());
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The password database is asked only when HOME is unset or empty. The result is empty when
// neither knows a home, which ChooseDataHome treats as not absolute.
std::string UserHome() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    home = found->pw_dir;
  }
  return home;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p: each missing folder of the path is made with the given mode (less the umask).
void CreateFolderWithParents(const std::string& folder, mode_t mode) {
  // Each pass takes the prefix up to the next slash: "/a/b/" yields "", "/a" and "/a/b". The empty
  // prefix before the leading slash is skipped.
  std::string partial;
  std::size_t start = 0;
  while (start < folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    partial = folder.substr(0, end);
    start = end + 1;
    if (partial.empty() || IsFolder(partial)) continue;
    // EEXIST is tolerated because another process may create the folder after the check above. The
    // check below then rejects a name that exists but is not a folder.
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
      throw IoError(errno, partial, "Cannot create folder");
    }
    if (!IsFolder(partial)) throw IoError(ENOTDIR, partial, "Cannot create folder");
  }
}

}  // namespace

DataHomeChoice ChooseDataHome(const DataHomeInputs& facts) {
  if (!facts.home_option.empty()) {
    std::filesystem::path home(facts.home_option);
    if (home.is_relative()) home = std::filesystem::path(facts.current_folder) / home;
    return {Normalised(home), DataHomeKind::kGiven};
  }
  if (facts.portable) return {Normalised(facts.exe_folder), DataHomeKind::kBesideExecutable};
  // A relative XDG_DATA_HOME would follow the working folder, so it is taken as unset.
  std::filesystem::path base;
  if (IsAbsolute(facts.xdg_data_home)) {
    base = facts.xdg_data_home;
  } else if (IsAbsolute(facts.user_home)) {
    base = std::filesystem::path(facts.user_home) / ".local/share";
  } else {
    throw Error(
        "Cannot find the user's data folder: neither XDG_DATA_HOME nor HOME names an absolute "
        "folder (use --home DIR)");
  }
  return {Normalised(base / kDataHomeName), DataHomeKind::kUserData};
}

std::string DataHome(const std::string& home_option) {
  DataHomeInputs facts;
  facts.home_option = home_option;
  facts.exe_folder = ExecutableFolder();
  if (!home_option.empty()) {
    std::error_code error;
    facts.current_folder = std::filesystem::current_path(error).string();
  } else {
    facts.portable = ::access((facts.exe_folder + kPortableMarker).c_str(), F_OK) == 0;
    facts.xdg_data_home = Environment("XDG_DATA_HOME");
    if (!facts.portable) facts.user_home = UserHome();
  }
  const DataHomeChoice choice = ChooseDataHome(facts);
  switch (choice.kind) {
    case DataHomeKind::kGiven: CreateFolderWithParents(choice.folder, 0777); break;
    // Owner-only: the data folder holds the user's database and removed pictures.
    case DataHomeKind::kUserData: CreateFolderWithParents(choice.folder, 0700); break;
    // Nothing to create: this kind is chosen only after the marker was found in that folder.
    case DataHomeKind::kBesideExecutable: break;
  }
  return choice.folder;
}

}  // namespace duovex
