#pragma once
// One path per file. A symbolic link beside its target, two hard links, or one folder reached
// through two paths would otherwise give two paths of one file; the compare phase would pair
// them as identical images, and deleting "the duplicate" would destroy the only copy.

#include "collect/collected_file.h"

namespace duovex {

// Keeps, for each file identity (device and inode), one entry carrying the strongest tag of
// all its paths, and keeps the list's order. Runs after the path merge, so a link inside an
// excluded folder excludes the link path only, never the file it leads to under another path.
void KeepOnePathPerFile(CollectedList& list);

}  // namespace duovex
