#pragma once
// The editing rules of the three folder lists on the Folders page: adding a folder unless the
// list already covers it, dropping the entries that a checked entry now covers, and deleting the
// selected entry. The window only forwards its clicks and key presses here.

#include <string>
#include <string_view>

#include "core/folder_list.h"

namespace duovex {

// True when folder `path` lies strictly inside the folder `entry`: byte-exact prefix (letter
// case counts) followed by a '/' in `path`, or an `entry` that itself ends with '/'. So "/"
// covers every path, itself included, while "/photos" covers neither "/photos" nor "/photos2".
bool LiesInsideFolder(std::string_view path, std::string_view entry);

// Adds `path` without its check mark at its sorted place, unless a checked entry equals or
// contains it or an unchecked entry equals it. An empty path is refused.
void AddFolder(FolderList& list, const std::string& path);

// When the entry at `index` is checked, deletes every other entry of the same list that lies
// inside it. Does nothing for -1, an index outside the list or an unchecked entry.
void DropNestedFolders(FolderList& list, int index);

// Deletes the selected entry and selects the one that followed it, or the new last entry.
void DeleteSelectedFolder(FolderList& list);

}  // namespace duovex
