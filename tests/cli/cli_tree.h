#pragma once
// The image tree most end-to-end tests scan: one picture in five forms (the original JPEG, a
// byte copy, a re-encoded JPEG, a BMP of the same pixels, a half-size JPEG), one square picture
// as GIF and ICO, and two unrelated JPEGs.

#include <string>

#include "tests/support/temp_folder.h"

namespace duovex::test {

struct CliTree {
  TempFolder folder;
  std::string home;      // --home: Data/ and Garbage/ go here
  std::string pictures;  // the folder to scan

  CliTree();
  std::string Path(const std::string& name) const { return pictures + "/" + name; }
};

}  // namespace duovex::test
