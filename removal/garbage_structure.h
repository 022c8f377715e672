#pragma once
// The garbage folder that keeps folder structure: a removed file goes to
// <garbage>/<root name>/<its folders below the root>/<its name>, where the root is the scanned
// or new folder it came from, so a glance at the garbage folder tells where each file was.

#include <optional>
#include <string>
#include <vector>

namespace duovex {

// The folder, relative to the garbage folder, where `path` keeps its place: the name of the
// deepest root holding it, then its folders below that root ("Photos/2024/May"; "Photos" for
// a file right in the root; the folders from the top for the root "/"). nullopt when no root
// holds it or a part of it could lead anywhere but down (an empty, "." or ".." part): such a
// file goes to the garbage folder flat.
std::optional<std::string> StructuredFolderOf(const std::string& path,
                                              const std::vector<std::string>& roots);

// Creates <garbage>/<relative> one level at a time. Every level must be a real folder: one
// that exists as a symbolic link (or as anything else) ends the attempt with ENOTDIR, since a
// link could lead out of the garbage folder. Returns 0 or the errno value.
int MakeGarbageFolders(const std::string& garbage, const std::string& relative);

}  // namespace duovex
