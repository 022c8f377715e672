/*
 * Switches off, for root, the capabilities that bypass file permissions: for a scope by editing
 * the effective set, or for a program about to be started by shrinking the bounding set.
 */
#include "tests/support/permission_checks.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace duovex::test {
namespace {

constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

bool ChangeEffective(bool raise) {
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // The current sets are read first, so that capset changes just the three bits and keeps the
  // rest.
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int capability : kOverrides) {
    // Capability 3, CAP_FOWNER, is bit 3 of word 0.
    const unsigned bit = 1u << (capability % 32);
    if (raise) {
      data[capability / 32].effective |= bit;
    } else {
      data[capability / 32].effective &= ~bit;
    }
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionChecksApply::PermissionChecksApply() {
  if (::geteuid() != 0) {
    active_ = true;
    return;
  }
  dropped_ = ChangeEffective(false);
  active_ = dropped_;
}

PermissionChecksApply::~PermissionChecksApply() {
  // Gives back nothing that the constructor did not take away.
  if (dropped_) ChangeEffective(true);
}

bool DropPermissionOverridesForExec() {
  if (::geteuid() != 0) return true;
  for (int capability : kOverrides) {
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
  }
  return true;
}

}  // namespace duovex::test
