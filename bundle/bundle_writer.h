#pragma once
// Writes a bundle under a temporary name beside its final one ("<name>.part"), in checkpoints:
// each flushes the entries so far to the disk, so even a killed run leaves whole entries a
// resumed run can use. Finish adds the end mark, flushes and renames the file into place.

#include <cstdint>
#include <string>

#include "bundle/bundle_file.h"

namespace duovex {

// Where the entries of a bundle being written wait until it is finished.
std::string PartialBundlePath(const std::string& final_path);

class BundleWriter {
 public:
  // Creates the temporary file afresh and writes the header. Throws IoError.
  BundleWriter(std::string final_path, const std::string& root);
  // Without Finish, leaves what was appended under the temporary name.
  ~BundleWriter();
  BundleWriter(const BundleWriter&) = delete;
  BundleWriter& operator=(const BundleWriter&) = delete;

  void Append(const BundleEntry& entry);  // buffered
  // Writes out the buffer and flushes the file to the disk.
  void Checkpoint();
  // The end mark (`complete`: the run was not stopped), the flush, the rename, the folder's flush.
  void Finish(bool complete, bool one_shard = false);
  std::uint64_t entries() const { return entries_; }

 private:
  void WriteOut();

  std::string final_path_;
  std::string temp_path_;
  int fd_ = -1;
  std::string buffer_;
  std::uint64_t entries_ = 0;
};

}  // namespace duovex
