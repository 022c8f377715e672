#pragma once
// The one-thread walk's state and its step, shared with the walk read ahead on threads
// (collect/walk_ahead.h), which takes the one-thread walk's step wherever what it read ahead
// cannot stand in for it.

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collect/collected_file.h"
#include "collect/folder_reading.h"
#include "core/status.h"

namespace duovex {

struct FolderWalk {
  Status& status;
  CollectedFiles& files;
  WalkOptions options;
  // Every folder read so far: links can make a maze in which the paths that avoid the current
  // walk are countless, so each folder is read once, under the first path that reaches it.
  std::set<FolderId> visited;
  // Links to folders, followed once every folder reachable without them has been read, so that
  // a folder is read under its own path wherever the entry holds it. With the device of the
  // folder that holds the link.
  std::vector<std::pair<std::string, dev_t>> links;
  // One set of buffers serves every folder: a folder's matches are handed on before the walk
  // descends.
  ExtensionGroups matches;
};

// Reads the folder at `path` (unless it was read before or is a pseudo file system entered
// from another one) and everything below it that is reached without a link, recording the
// links; the messages are pumped at every folder below it, not at this one.
// parent_device: the device of the folder the path was found in; 0 for the entry itself.
void ReadAndDescend(FolderWalk& walk, const std::string& path, dev_t parent_device);

}  // namespace duovex
