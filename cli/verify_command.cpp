// duovex-cli verify-file: whether a file still holds the bytes a removal plan was made for.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "removal/content_hash.h"

namespace duovex::cli {
namespace {

// Hands back the failing exit status, so each check can report its reason and leave in one
// statement.
int Refuse(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "duovex-cli: %s: %s\n", path.c_str(), why.c_str());
  return kExitError;
}

}  // namespace

// Expects size, digest and path in that order in line.files. The file's content is read only once
// its type and size fit.
int RunVerifyFile(const CommandLine& line) {
  const std::string& size_text = line.files[0];
  const std::string& digest = line.files[1];
  const std::string& path = line.files[2];
  if (size_text.empty() || size_text.size() > 18 ||
      size_text.find_first_not_of("0123456789") != std::string::npos) {
    return Refuse(path, "the size '" + size_text + "' is not a number of bytes");
  }
  if (digest.size() != 32 || digest.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return Refuse(path, "the digest '" + digest + "' is not 32 lower-case hexadecimal digits");
  }
  struct stat info {};
  // lstat does not follow a symbolic link, so a link is refused below even when its target holds
  // the right bytes.
  if (::lstat(path.c_str(), &info) != 0) return Refuse(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Refuse(path, "not a regular file");
  // Sizes are compared as text: for a 42-byte file "42" passes, but "042" is refused.
  if (std::to_string(info.st_size) != size_text) {
    return Refuse(path, "holds " + std::to_string(info.st_size) + " bytes, not " + size_text);
  }
  std::string hex;
  // A non-zero result is an errno value, hence strerror.
  if (const int error = HashFileContent(path, hex); error != 0) {
    return Refuse(path, std::strerror(error));
  }
  if (hex != digest) return Refuse(path, "holds other bytes (its digest is " + hex + ")");
  return kExitDone;
}

}  // namespace duovex::cli
