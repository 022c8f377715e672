/*
 * Turns a file's bytes into a hex digest, reading block by block so that memory use does not grow
 * with the file. The path versions open a descriptor and pass it on to the descriptor versions,
 * and the versions without a buffer argument lend a temporary one. All reading happens in the last
 * function, which sets the result only after reaching the end of the file.
 */
#include "removal/content_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/remote_path.h"

namespace duovex {
namespace {

struct StateFree {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

class ReadDescriptor {
 public:
  // O_NOFOLLOW refuses a symbolic link as the last component only; links among the folders before
  // it are still followed.
  explicit ReadDescriptor(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {}
  ~ReadDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadDescriptor(const ReadDescriptor&) = delete;
  ReadDescriptor& operator=(const ReadDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

int HashFileContent(const std::string& path, std::string& hex) {
  std::vector<char> buffer;
  return HashFileContent(path, hex, buffer);
}

int HashFileContent(const std::string& path, std::string& hex, std::vector<char>& buffer) {
  // Another machine's file ("host:/path") is never read here, whatever a local name says.
  if (IsRemotePath(path)) return EREMOTE;
  const ReadDescriptor file(path);
  if (file.get() < 0) return errno;
  return HashOpenFile(file.get(), hex, buffer);
}

int HashOpenFile(int fd, std::string& hex) {
  std::vector<char> buffer;
  return HashOpenFile(fd, hex, buffer);
}

int HashOpenFile(int fd, std::string& hex, std::vector<char>& buffer) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EINVAL;

  const std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
  if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) return ENOMEM;
  // A larger buffer from the caller is kept and read into at its full size.
  if (buffer.size() < (1 << 16)) buffer.resize(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    XXH3_128bits_update(state.get(), buffer.data(), static_cast<std::size_t>(got));
  }
  const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
  // 32 digits and the terminator. Zero padding keeps the halves apart: a high half of 0x1f prints
  // as 000000000000001f.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                static_cast<unsigned long long>(hash.low64));
  hex = text;
  return 0;
}

}  // namespace duovex
