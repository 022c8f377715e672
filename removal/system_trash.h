#pragma once
// Moving a removed file into the desktop's trash, the shared trash layout of the free desktops
// (version 1.0): a file on the home file system goes to the home trash, a file on another file
// system to the trash at the top of that file system. The engine does this itself, without a
// window, so both front ends put files where the desktop's file manager finds them.

#include <sys/types.h>

#include <string>

namespace duovex {

// Where the home trash lives and whose trash folders to use.
struct TrashHome {
  // $XDG_DATA_HOME, or ~/.local/share when unset or not absolute; empty when neither is known
  // (MoveToTrash then fails with EINVAL).
  std::string data_home;
  uid_t uid = 0;

  // From the environment of the running process.
  static TrashHome FromEnvironment();
};

// Moves `path` (a file or a link; never followed) into the trash of its file system:
//   - the home trash <data_home>/Trash when the file lies on the file system holding it;
//   - otherwise, with topdir the top folder of the file's file system, $topdir/.Trash/$uid
//     when $topdir/.Trash is a sticky folder and not a link, else $topdir/.Trash-$uid.
// Missing trash folders are created (mode 0700). The information file
// info/<name>.trashinfo (percent-encoded Path: absolute in the home trash, relative to topdir
// in a top-folder trash; DeletionDate in local time) is created first with an exclusive
// create and flushed, then the file is moved to files/<name>. When either name is taken the
// next name of <base>_0<ext>, <base>_1<ext>, ... is tried; nothing is ever replaced. On
// failure the information file is removed again and the file stays.
// Returns 0 and sets `trashed` to the file's new path, or the errno value.
int MoveToTrash(const std::string& path, const TrashHome& home, std::string& trashed);

// The first name MoveToTrash would give the file (the trash made ready), or "" when it has no
// trash: where to look for the file should its removal be cut short.
std::string TrashTargetOf(const std::string& path, const TrashHome& home);

// The information file that belongs to a file inside a trash's files/ folder ("" when the path
// does not lie in a folder named files).
std::string TrashInfoPathOf(const std::string& trashed);

// The Path value of an information file: every byte outside A-Z a-z 0-9 - _ . ! ~ * ' ( ) and
// '/' as %XX (upper-case hex).
std::string PercentEncodePath(const std::string& path);

}  // namespace duovex
