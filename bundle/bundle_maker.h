#pragma once
// Fingerprinting where the files live: a tree (or a list of files) fingerprinted on every
// core by the loading phase's workers, without a database, into a bundle (bundle/bundle_file.h)
// that another machine imports.

#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"

namespace duovex {

// The K-th of N slices of a file list (0 <= index < count), chosen by a stable hash of each
// file's path below the root, so N jobs that agree on the root split one tree between them
// without talking to each other.
struct Shard {
  std::uint32_t index = 0;
  std::uint32_t count = 1;
};
bool InShard(const std::string& relative_path, const Shard& shard);

struct BundleRequest {
  std::string bundle_path;
  std::string root;                  // absolute, without a trailing separator
  std::vector<std::string> files{};  // the candidates, each below `root`
  Shard shard{};
  // Take up the entries of an earlier run's bundle (or its temporary file) whose files are
  // unchanged, fingerprinting only the rest.
  bool resume = false;
  bool cut_fields = false;
  bool both_modes = false;  // a record with and one without border cutting
  bool extra_formats = false;
  int threads = 0;  // as the `Threads` setting: 0 is one per core
};

struct BundleReport {
  std::uint64_t written = 0;          // entries in the bundle
  std::uint64_t resumed = 0;          // of them, taken from the earlier bundle
  std::uint64_t in_shard = 0;         // files of this shard
  bool stopped = false;               // a stop request ended the run: the bundle is partial
  std::vector<std::string> problems;  // files left out (refused, outside the root), one line each
};

// Stops after the entry at hand when `status` is asked to: the bundle then holds what was done
// and is marked partial. Throws IoError when the bundle cannot be written.
BundleReport MakeBundle(const BundleRequest& request, Status& status);

// The root of a bundle of `folder`: absolute, lexically normal, no trailing separator.
std::string BundleRoot(const std::string& folder);
// The picture files below `folder` as a scan collects them (every subfolder).
std::vector<std::string> CollectBundleFiles(Status& status, const std::string& folder,
                                            bool extra_formats);
// The paths of a list file, one per line (empty lines skipped). Throws IoError.
std::vector<std::string> ReadFileListFile(const std::string& path);

}  // namespace duovex
