/*
 * Turns a device number into a text that names its file system, by searching a folder of links for
 * one that leads to that block device and falling back to the major and minor numbers. Each answer
 * is kept per device, so the folder is walked once for each device asked about.
 */
#include "bundle/volume_identity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace duovex {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string Lookup(const std::string& by_uuid, dev_t device) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(by_uuid.c_str()));
  if (dir) {
    std::string link = by_uuid + "/";
    const std::size_t folder_size = link.size();
    while (const dirent* item = ::readdir(dir.get())) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      link.resize(folder_size);
      link += name;
      struct stat target {};
      // The link leads to the block device; its device number is what a file's st_dev holds.
      if (::stat(link.c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
          target.st_rdev == device) {
        return "uuid:" + name;
      }
    }
  }
  return "dev:" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

}  // namespace

VolumeIdentities::VolumeIdentities(std::string by_uuid) : by_uuid_(std::move(by_uuid)) {}

// The reference stays valid while this object lives, because a std::map never moves its nodes and
// none is erased here.
const std::string& VolumeIdentities::Of(dev_t device) {
  auto found = known_.find(device);
  if (found == known_.end()) found = known_.emplace(device, Lookup(by_uuid_, device)).first;
  return found->second;
}

std::string HostName() {
  std::array<char, 256> name{};
  // The last byte of the zeroed buffer is never offered, so the name ends in a null even when it
  // is cut.
  if (::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "localhost";
  return name.data();
}

}  // namespace duovex
