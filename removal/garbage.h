#pragma once
// Moving a removed file into the garbage folder, under a fresh name when its own is taken.

#include <functional>
#include <string>

#include "removal/file_move.h"

namespace duovex {

// One try at a move that never replaces the target: 0 or the errno value. Tests pass their
// own to count the tries or to fail them.
using NoReplaceMove = std::function<int(const std::string& source, const std::string& target)>;

// Moves `path` to <garbage_folder>/<name>, or to <base>_0<ext>, <base>_1<ext>, ... while the
// names are taken, for at most 500 ms. Only a taken name (EEXIST) is worth another name: any
// other failure (no permission, the file or the folder missing, a full disk) ends the attempt
// at once, since across file systems every try copies and flushes the whole file. Never
// replaces a file already there. Returns 0 when the file was moved, otherwise the errno value
// of the last try (EINVAL when the path has no file name or no garbage folder is set).
int MoveToGarbage(const std::string& path, const std::string& garbage_folder,
                  const NoReplaceMove& move = MoveWithoutReplacing);
// The same, and on success `moved_to` names the file's new path.
int MoveToGarbage(const std::string& path, const std::string& garbage_folder, std::string& moved_to,
                  const NoReplaceMove& move = MoveWithoutReplacing);

}  // namespace duovex
