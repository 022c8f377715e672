#pragma once
// Moving a removed file into the garbage folder, under a fresh name when its own is taken.

#include <string>

namespace duovex {

// Moves `path` to <garbage_folder>/<name>, or <base>_0<ext>, <base>_1<ext>, ... while the
// names are taken, for at most 500 ms. Never replaces a file already there. Gives up at once
// when the file or the folder is missing. Never reports failure: the file then stays.
void MoveToGarbage(const std::string& path, const std::string& garbage_folder);

}  // namespace duovex
