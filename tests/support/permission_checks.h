#pragma once
// Root passes every permission check, so a test of what happens when a folder is read-only
// would prove nothing when run as root (as in CI containers). These take away the
// capabilities that override file permissions, so that root meets the same refusals as any
// user. For anyone else they change nothing.

namespace duovex::test {

// For the lifetime of the object, the calling thread works without overriding file
// permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER leave its effective set);
// the destructor gives them back.
class PermissionChecksApply {
 public:
  PermissionChecksApply();
  ~PermissionChecksApply();
  PermissionChecksApply(const PermissionChecksApply&) = delete;
  PermissionChecksApply& operator=(const PermissionChecksApply&) = delete;

  // False when the capabilities could not be dropped (the test should then skip).
  bool active() const { return active_; }

 private:
  bool active_ = false;
  bool dropped_ = false;
};

// In a forked child before exec: the program started next runs without those capabilities
// (they leave the bounding set, which an exec as root would otherwise grant in full).
// Returns false when that failed.
bool DropPermissionOverridesForExec();

}  // namespace duovex::test
