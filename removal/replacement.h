#pragma once
// Replacing a file of a byte-identical pair by a link to the kept file instead of removing it:
// a reflink (a copy-on-write clone sharing the kept file's blocks), a hard link, or a relative
// symbolic link. The link is made under a temporary name in the replaced file's folder and
// renamed over it, so the path is never missing: it holds either the old file or the link.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "removal/removal_journal.h"

namespace duovex {

// What the checks before a replacement found out about the two files.
struct ReplacementCheck {
  struct stat replaced {};
  struct stat kept {};
  std::string hash;     // of the replaced file's (and so the kept file's) content
  bool differ = false;  // refused because the bytes are not the same (not a fault)
};

// Checks that `replaced` can become a `kind` link to `kept`: two different regular files with
// the same content hash and, compared once more, the same bytes; for a reflink or a hard link,
// on one file system. nullopt when it can, with `check` filled; otherwise why not, as the end
// of a sentence naming the replaced file ("is kept: ...").
std::optional<std::string> CheckReplacement(RemovalMethod kind, const std::string& replaced,
                                            const std::string& kept, ReplacementCheck& check);

// The temporary name a replacement of `path` in `action` makes its link under: hidden, in the
// same folder, of a fixed length whatever the file's name, and found again by an undo after a
// kill.
std::string ReplacementTempOf(const std::string& path, std::int64_t action);
// The same for the independent copy an undo makes of a replaced file.
std::string RestorationTempOf(const std::string& path, std::int64_t action);

// Makes the `kind` link to `kept` under `temp`: a reflink with the replaced file's mode, owner
// (where allowed) and times, a symbolic link with its times; a hard link shares the kept file's.
// Returns 0 or the errno value; EOPNOTSUPP for a file system without clones. Leaves no temp
// behind on failure.
int MakeLinkAt(RemovalMethod kind, const std::string& kept, const std::string& temp,
               const ReplacementCheck& check);

// Renames `temp` over `path` when `path` is still the file the check saw (the same inode, size
// and modification time), and flushes the folder. 0 or errno (ESTALE when the file changed);
// on failure `temp` is removed.
int PutLinkInPlace(const std::string& temp, const std::string& path, const ReplacementCheck& check);

// The bytes a replacement frees: the replaced file's blocks, unless another name still holds
// them.
std::int64_t FreedByReplacing(const struct stat& replaced);

ReplacedFile ReplacedFileOf(const struct stat& info);

// Whether `path` holds the bytes of `hash` (following a symbolic link); with hash "-", of `size`.
bool HoldsContent(const std::string& path, const std::string& hash, std::int64_t size);

}  // namespace duovex
