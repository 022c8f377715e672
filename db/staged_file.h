#pragma once
// A file written in full under a temporary name beside its final name and flushed to the disk
// before it may take the final name. On its own it replaces one file atomically; a CommitSet
// makes several of them change as one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/file_digest.h"
#include "db/file_steps.h"

namespace duovex {

// The temporary name under which the new content of `final_path` is written.
std::string TemporaryPathOf(const std::string& final_path);

class StagedFile {
 public:
  // Creates the temporary file afresh (a stale one, or a link planted there, is removed
  // first). `steps` (may be null) is told of every step on the disk.
  explicit StagedFile(std::string final_path, FileStepObserver* steps = nullptr);
  // Removes the temporary file unless it was renamed into place or kept.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  void Write(const void* data, std::size_t size);  // buffered
  void Finish();                                   // writes out the buffer, fsync, close
  void Replace();  // renames the finished temporary file over the final name
  // From now on the temporary file outlives this object: a committed set needs it to finish
  // the renames at the next start.
  void Keep() { kept_ = true; }

  const std::string& final_path() const { return final_path_; }
  const std::string& temp_path() const { return temp_path_; }
  // Size and CRC-32 of everything written so far.
  const FileDigest& digest() const { return digest_; }

 private:
  void Flush();
  void CloseQuietly();

  std::string final_path_;
  std::string temp_path_;
  FileStepObserver* steps_;
  int fd_ = -1;
  bool replaced_ = false;
  bool kept_ = false;
  FileDigest digest_;
  std::vector<std::uint8_t> buffer_;
};

// fsync of a folder, so that renames in it survive a power cut. Best effort: some file
// systems refuse to sync a folder, and the renames themselves have already succeeded.
void SyncFolder(const std::string& folder, FileStepObserver* steps = nullptr);

}  // namespace duovex
