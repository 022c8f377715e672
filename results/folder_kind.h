#pragma once
// Which of the user's folders a file of a pair came from, to tell a copy in an already scanned
// folder from a new arrival or from a file under a protected folder.

#include <string>

#include "core/working_sets.h"

namespace duovex {

enum class FolderKind { kUnknown, kScanned, kNew, kProtected };

// A file under a protected folder is that first, whatever list found it.
FolderKind FolderKindOf(const WorkingFile& file, bool is_protected);
// "scanned folder", "new folder", "protected folder"; empty when unknown.
std::string FolderKindText(FolderKind kind);

}  // namespace duovex
