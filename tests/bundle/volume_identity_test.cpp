// A volume's identity: the UUID of the link that leads to the file's block device, else the
// device number.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "bundle/volume_identity.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// A block device of this machine, or nothing (a container may have none).
std::string SomeBlockDevice() {
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator("/dev", error)) {
    if (item.is_block_file(error)) return item.path().string();
  }
  return {};
}

TEST(VolumeIdentity, TheUuidOfTheLinkToTheDeviceElseTheDeviceNumber) {
  TempFolder links;
  VolumeIdentities without_links(links.path() + "none");
  EXPECT_EQ(without_links.Of(makedev(8, 17)), "dev:8:17");

  const std::string device = SomeBlockDevice();
  if (device.empty()) GTEST_SKIP() << "no block device to link to";
  struct stat state {};
  ASSERT_EQ(::stat(device.c_str(), &state), 0);
  std::filesystem::create_symlink("/dev/null", links.path() + "not-a-block-device");
  std::filesystem::create_symlink(device, links.path() + "0a1b-2c3d");
  VolumeIdentities volumes(links.path());
  EXPECT_EQ(volumes.Of(state.st_rdev), "uuid:0a1b-2c3d");
  EXPECT_EQ(volumes.Of(makedev(8, 17)), "dev:8:17");
}

}  // namespace
}  // namespace duovex::test
