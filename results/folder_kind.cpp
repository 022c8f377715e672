/*
 * Maps a file's source tag to a folder kind and that kind to its label; protection overrides the
 * tag.
 */
#include "results/folder_kind.h"

namespace duovex {

FolderKind FolderKindOf(const WorkingFile& file, bool is_protected) {
  if (is_protected) return FolderKind::kProtected;
  switch (file.source) {
    case kTagScanned: return FolderKind::kScanned;
    case kTagNew: return FolderKind::kNew;
    default: return FolderKind::kUnknown;
  }
}

std::string FolderKindText(FolderKind kind) {
  // Without a default case, compilers that check switches can flag a kind added without its text.
  switch (kind) {
    case FolderKind::kScanned: return "scanned folder";
    case FolderKind::kNew: return "new folder";
    case FolderKind::kProtected: return "protected folder";
    case FolderKind::kUnknown: break;
  }
  return {};
}

}  // namespace duovex
