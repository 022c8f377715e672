#pragma once
// The sentences a removal action says about itself: where its files go, how many went, the
// space it freed, why a replacement did not happen.

#include <cstddef>
#include <cstdint>
#include <string>

#include "removal/removal_journal.h"

namespace duovex {

// "to the garbage folder <folder>", "to the system trash", "by reflinks to their identical
// copies", ...; empty when files are erased.
std::string RemovalDestinationText(RemovalMethod method, const std::string& garbage);
// "N files will be moved <destination>." / "... will be erased; ..." / "... will be replaced
// ...", for a question.
std::string WillRemoveFilesText(RemovalMethod method, const std::string& garbage,
                                std::size_t files);
// "N files <destination>", "N files (erased)" or "N files replaced <how>", for a summary.
std::string RemovedFilesText(RemovalMethod method, const std::string& garbage, std::size_t files);
// "Freed 1.2 MB." or, where files were moved, "Freed 0 bytes; 3.4 MB moved to the garbage
// folder (freed once it is emptied)."
std::string SpaceFreedText(RemovalMethod method, std::int64_t freed, std::int64_t moved);
// "512 bytes", "12.3 KB", "4.5 MB", "1.2 GB" (units of 1024).
std::string ByteCountText(std::int64_t bytes);
// "a reflink", "a hard link" or "a symbolic link", for a sentence about one file.
std::string LinkKindText(RemovalMethod method);
// Why a link could not be made or put in place, from its errno value.
std::string ReplacementFailureText(RemovalMethod method, const std::string& kept, int error);

}  // namespace duovex
