#pragma once
// A small tree of JPEG pictures for the bundle tests, written in code, each with a
// modification time an hour back (a time that has settled, so its stamp is trusted).

#include <string>
#include <vector>

#include "bundle/bundle_file.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {

struct BundleTree {
  TempFolder folder;
  std::string root;                // the pictures' folder, no trailing separator
  std::vector<std::string> files;  // absolute paths, in the order written

  explicit BundleTree(int pictures);
  // Writes another picture over `path`, with a settled time of its own.
  void Rewrite(const std::string& path, int seed) const;
};

// An hour ago, so the stamp taken from it is trusted.
void SettleTime(const std::string& path, int minutes_back = 60);

// An entry as a bundle of this host would hold it, for the format tests.
BundleEntry SampleEntry(const std::string& path);

}  // namespace duovex::test
