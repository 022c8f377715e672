#include "collect/folder_list_editing.h"

namespace duovex {

bool LiesInsideFolder(std::string_view path, std::string_view entry) {
  // An empty entry can only come from a hand-edited settings file. Read literally it would be a
  // prefix of every path, so one click on it would wipe the whole list; it covers nothing.
  if (entry.empty()) return false;
  if (!path.starts_with(entry)) return false;
  if (entry.back() == '/') return true;
  return path.size() > entry.size() && path[entry.size()] == '/';
}

void AddFolder(FolderList& list, const std::string& path) {
  if (path.empty()) return;
  for (const FolderEntry& entry : list.entries()) {
    if (path == entry.path) return;
    if (entry.checked && LiesInsideFolder(path, entry.path)) return;
  }
  // A parent of existing entries is added all the same; its check mark removes them later.
  list.Add(path, false);
}

void DropNestedFolders(FolderList& list, int index) {
  if (index < 0 || index >= list.Count() || !list.at(index).checked) return;
  const std::string outer = list.at(index).path;
  // One pass: a checked "/" over a list of many thousand entries would otherwise move the rest
  // of the list once per deletion.
  list.DeleteWhere([&](int j, const FolderEntry& entry) {
    return j != index && LiesInsideFolder(entry.path, outer);
  });
}

void DeleteSelectedFolder(FolderList& list) {
  int k = list.selected();
  if (k < 0 || k >= list.Count()) return;
  list.Delete(k);
  if (k > list.Count() - 1) k = list.Count() - 1;
  list.Select(k);
}

}  // namespace duovex
