#pragma once
// Moving a file without ever replacing an existing one, also across file systems.

#include <string>

namespace duovex {

// Moves `source` to `target`; fails with EEXIST when `target` exists. Returns 0 or the errno
// value. Uses renameat2(RENAME_NOREPLACE), falls back to link + unlink where the file system
// does not support that flag, and to CopyThenRemove across file systems.
int MoveWithoutReplacing(const std::string& source, const std::string& target);

// The move across file systems: the target is created with O_EXCL (so an existing file is
// never touched), filled, given the source's access and modification times, flushed to disk
// with fsync, and only then is the source removed.
// On any failure the partial target is removed and the source stays. Returns 0 or errno.
int CopyThenRemove(const std::string& source, const std::string& target);

// Copies from the current offset of `from` to its end into `to`. Returns 0 or errno.
int CopyContent(int from, int to);

}  // namespace duovex
