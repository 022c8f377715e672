#include "cli/session.h"

#include <cstdio>
#include <filesystem>

#include "core/error.h"

namespace duovex::cli {

std::string HomeFolder(const std::string& home) {
  if (home.empty()) return ExecutableFolder();
  std::string folder = std::filesystem::absolute(home).lexically_normal().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

Session::Session(const std::string& home, Toolkit& toolkit) : app_(HomeFolder(home), toolkit) {
  app_.Start();
  open_ = true;
}

Session::~Session() {
  if (!open_) return;
  try {
    Close();
  } catch (const Error& error) {
    std::fprintf(stderr, "duovex-cli: %s\n", error.what());
  }
}

void Session::Close() {
  if (!open_) return;
  open_ = false;
  app_.database.CloseDatabase();
}

}  // namespace duovex::cli
