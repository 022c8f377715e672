#pragma once
// The files that travel with a removed picture: its sidecars, beside it with its stem and a
// sidecar extension ("IMG_1.xmp" and "IMG_1.JPG.xmp" for "IMG_1.JPG"), and, when asked for, its
// twin of the other kind (a RAW's same-stem JPEG, a JPEG's same-stem RAW).

#include <string>
#include <vector>

namespace duovex {

struct SidecarRule {
  std::vector<std::string> extensions{};  // lower case, without the dot
  bool twins = false;
};

// The extensions of a settings text: words separated by blanks, commas or semicolons, a
// leading dot dropped, lower-cased; a word holding a separator or nothing else is skipped.
SidecarRule SidecarRuleOf(const std::string& extensions, bool twins);

// The existing sidecars of `picture`, each a regular file (not a link) other than `picture`
// and `kept`, in a fixed order. An extension is tried in lower and in upper case. A
// "<stem>.<ext>" sidecar another picture of the same stem still shares (IMG_1.xmp beside both
// IMG_1.JPG and IMG_1.CR2) stays with that picture, unless that picture is a twin that goes too.
std::vector<std::string> SidecarsOf(const std::string& picture, const std::string& kept,
                                    const SidecarRule& rule);

}  // namespace duovex
