#pragma once
// Which volume a file lives on, in a form another run can recognise: the file system's UUID
// where /dev/disk/by-uuid names the file's device ("uuid:<UUID>"), else the device number
// ("dev:<major>:<minor>", which holds only as long as the mount). Network and pseudo file
// systems have no block device there and get the device number.

#include <cstdint>
#include <map>
#include <string>

#include <sys/types.h>

namespace duovex {

class VolumeIdentities {
 public:
  // `by_uuid` is the folder of UUID links (a test gives its own).
  explicit VolumeIdentities(std::string by_uuid = "/dev/disk/by-uuid");
  // The identity of the device `device` (a file's st_dev); read once per device.
  const std::string& Of(dev_t device);

 private:
  std::string by_uuid_;
  std::map<dev_t, std::string> known_;
};

// This machine's host name ("localhost" when it has none).
std::string HostName();

}  // namespace duovex
